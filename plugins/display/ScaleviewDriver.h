// The work of the "DirectX Vista" video output, free of engine types: fits each frame
// to the picture's aspect inside the player's window, converts and scales it with
// libswscale straight into an off-screen surface of the surface layer, blits it, writes
// the picture rectangle back into the player's window record and keeps the window's
// borders black on window changes. The surface is sized by surfaceSizeFor; an RGB one
// gets the frame at the picture's size in its top left (so a window smaller than the
// source costs no scaled blit), an overlay the frame at its own size.
//
// Per frame the driver asks the display nothing: the window's place and size are read
// on the move and size notifications (guiDataExchange) and kept until the next one.
//
// Threads: displayFrame runs on the engine's video output thread, guiDataExchange on
// the player's GUI thread. Both take the driver's lock, and every call into the
// surface layer (so every X call) is made under it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "FrameScaler.h"
#include "OffscreenSurface.h"
#include "ScreenFormat.h"
#include "SurfaceDevice.h"
#include "engine/PictureFit.h"

// What the driver reads and writes of the player's window record. The record
// belongs to the player and outlives the driver.
struct WindowRecordAccess {
    unsigned long *window;     // read; replaced by a drawable change
    const int32_t *fullScreen; // read: 1 while the player is full screen
    int32_t *picture;          // left, top, right, bottom in client coordinates; written
    uint32_t *pictureSequence; // with picture: published as one (engine/TarvexPictureRect.h)
};

// A decoded frame as the driver reads it.
struct DisplayFrameData {
    uint32_t format; // fourcc
    int width;
    int height;
    double ratio; // picture width / height; 0: unknown
    const uint8_t *planes[3];
    int pitches[3];
};

class ScaleviewDriver {
public:
    // The window exchanges (the engine's gui-data types).
    enum GuiDataType {
        GuiWindowMoved = 0,     // the window was moved or sized
        GuiDrawableChanged = 2, // data: the new window id
        GuiExpose = 3,          // part of the window was exposed: redraw borders and picture
        GuiFillWindow = 22,     // paint the picture rectangle black
    };
    // surfaceFormat of an RGB surface (other values are the overlay's fourcc).
    static constexpr uint32_t kRgbSurface = 4;

    // Sets the driver up on a surface device (null: opening it failed with
    // openResult) and the record's window, and makes a surface for each frame format.
    // Errors are reported on standard error or output; the answer is then null.
    static std::unique_ptr<ScaleviewDriver> create(std::unique_ptr<SurfaceDevice> device,
                                                   SurfaceResult openResult,
                                                   const WindowRecordAccess &record);
    ~ScaleviewDriver();
    ScaleviewDriver(const ScaleviewDriver &) = delete;
    ScaleviewDriver &operator=(const ScaleviewDriver &) = delete;

    // Shows a frame. Answers false when nothing of it reached the surface (a format
    // other than YV12 and YUY2, no surface, a surface that cannot be locked); the
    // caller then releases the frame instead of keeping it as the one shown.
    bool displayFrame(const DisplayFrameData &frame);
    // Always 0.
    int guiDataExchange(int type, void *data);

    // State, for tests.
    uint32_t surfaceFormat() const
    {
        return m_surfaceFormat;
    }
    int surfaceWidth() const
    {
        return m_surfaceWidth;
    }
    int surfaceHeight() const
    {
        return m_surfaceHeight;
    }
    int contentWidth() const
    {
        return m_contentWidth;
    }
    int contentHeight() const
    {
        return m_contentHeight;
    }
    ScreenMode screenMode() const
    {
        return m_screenMode;
    }
    SurfaceRect windowRect() const
    {
        return m_windowRect;
    }
    bool hasSurface() const
    {
        return m_secondary != nullptr;
    }

private:
    ScaleviewDriver(std::unique_ptr<SurfaceDevice> device, const WindowRecordAccess &record);

    bool initDevice();
    bool checkPixelFormat();
    bool createSecondarySurface(int width, int height, uint32_t fourcc);
    bool createRgbConversion(uint32_t fourcc, int width, int height);
    void updateWindowRect();
    bool fit(PictureFit *result);
    bool lockSecondary(uint8_t **pixels, int *pitch);
    void fillSurface(const DisplayFrameData &frame, uint8_t *pixels, int pitch);
    bool blitPicture();
    void paintBorders();
    SurfaceRect publishedPicture() const;

    std::mutex m_lock;
    std::unique_ptr<SurfaceDevice> m_device;
    WindowRecordAccess m_record;
    std::unique_ptr<OffscreenSurface> m_secondary;
    FrameScaler m_scaler;

    uint32_t m_requestedFormat = 0;
    uint32_t m_surfaceFormat = 0;
    int m_surfaceWidth = 0;
    int m_surfaceHeight = 0;
    int m_contentWidth = 0; // the frame's size once converted into the surface (its top left)
    int m_contentHeight = 0;
    double m_ratio = 0.0;
    ScreenMode m_screenMode = ScreenModeOther;
    int m_bytesPerPixel = 0;
    PixelFormat m_primaryFormat{};
    SurfaceRect m_windowRect{};
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    int m_previousPictureWidth = 0;
    int m_previousPictureHeight = 0;
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
};
