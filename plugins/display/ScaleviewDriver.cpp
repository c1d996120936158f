/*
 * Shows engine frames in a window through a SurfaceDevice. create checks the window and the screen
 * format, and also checks that both frame formats can get a surface. displayFrame fits the picture
 * to the window and remakes the off-screen surface when the frame or the fitted picture changes
 * size or format. It then converts the frame straight into the locked surface and blits it. A YUV
 * overlay of the same format is tried first, which the blit scales. Failing that, an RGB surface
 * receives the frame already converted at picture size. fit publishes the picture rectangle in
 * client coordinates for paintBorders and GuiFillWindow. create, the destructor, displayFrame and
 * guiDataExchange take m_lock, and the other methods run under it.
 */
#include "ScaleviewDriver.h"

#include <algorithm>
#include <cstdio>

#include "ErrorReport.h"
#include "FrameLayout.h"
#include "engine/TarvexPictureRect.h"

namespace {

// The size of the surfaces made while the driver is created, before any frame.
const int kProbeWidth = 720;
const int kProbeHeight = 576;

AVPixelFormat sourceFormatOf(uint32_t fourcc)
{
    return fourcc == kFourccYv12 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUYV422;
}

} // namespace

std::unique_ptr<ScaleviewDriver> ScaleviewDriver::create(std::unique_ptr<SurfaceDevice> device,
                                                         SurfaceResult openResult,
                                                         const WindowRecordAccess &record)
{
    // A null device means opening failed; openResult serves only the report.
    if (!device) {
        showSurfaceError("DirectDrawCreate failed", openResult);
        return nullptr;
    }
    std::unique_ptr<ScaleviewDriver> driver(new ScaleviewDriver(std::move(device), record));
    // The private steps expect m_lock to be held, so create takes it too.
    std::lock_guard<std::mutex> guard(driver->m_lock);
    if (!driver->initDevice() || !driver->checkPixelFormat())
        return nullptr;
    // Both frame formats must find a surface before the output is offered.
    driver->m_pictureWidth = kProbeWidth;
    driver->m_pictureHeight = kProbeHeight;
    // The second call replaces the first surface; creation stops at the first format that fails.
    if (!driver->createSecondarySurface(kProbeWidth, kProbeHeight, kFourccYv12) ||
        !driver->createSecondarySurface(kProbeWidth, kProbeHeight, kFourccYuy2))
        return nullptr;
    return driver;
}

ScaleviewDriver::ScaleviewDriver(std::unique_ptr<SurfaceDevice> device,
                                 const WindowRecordAccess &record)
    : m_device(std::move(device)), m_record(record)
{
}

ScaleviewDriver::~ScaleviewDriver()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The surface goes before the device, as OffscreenSurface requires.
    m_secondary.reset();
    m_scaler.release();
    m_device.reset();
}

bool ScaleviewDriver::initDevice()
{
    // A failure in either step is reported with its result, and no driver is made.
    SurfaceResult r = m_device->checkWindow(*m_record.window);
    if (r != SurfaceResult::Ok) {
        showSurfaceError("SetCooperativeLevel failed", r);
        return false;
    }
    r = m_device->setTargetWindow(*m_record.window);
    if (r != SurfaceResult::Ok) {
        showSurfaceError("Create primary surface failed", r);
        return false;
    }
    // Sets the window rectangle before any frame arrives.
    updateWindowRect();
    return true;
}

bool ScaleviewDriver::checkPixelFormat()
{
    const SurfaceResult r = m_device->pixelFormat(&m_primaryFormat);
    if (r != SurfaceResult::Ok) {
        showSurfaceError("IDirectDrawSurface_GetPixelFormat() failed", r);
        return false;
    }
    // A palette screen has no RGB format for the scaler to write, so such a screen is refused.
    if (m_primaryFormat.palette) {
        showError("This screen pixel format is unsupported");
        return false;
    }
    // For example, 32 bits gives 4 bytes and 16 bits gives 2.
    m_bytesPerPixel = m_primaryFormat.bitsPerPixel / 8;
    // The mode picks the RGB format that createRgbConversion gives the scaler.
    m_screenMode = screenModeFor(m_primaryFormat.bitsPerPixel, m_primaryFormat.redMask);
    return true;
}

bool ScaleviewDriver::createSecondarySurface(int width, int height, uint32_t fourcc)
{
    // Remembers the picture size the new surface is made for; displayFrame compares against it to
    // see when the fit has changed.
    m_previousPictureWidth = m_pictureWidth;
    m_previousPictureHeight = m_pictureHeight;
    m_sourceWidth = width;
    m_sourceHeight = height;
    m_requestedFormat = fourcc;
    // For example, a picture of 1280x720 from a 720x576 source gives a 1280x720 surface, while a
    // picture of 400x300 gives 720x576.
    surfaceSizeFor(m_pictureWidth, m_pictureHeight, width, height, &m_surfaceWidth,
                   &m_surfaceHeight);
    // After this, any failure below leaves m_secondary null, and lockSecondary refuses frames
    // until a later call succeeds.
    m_secondary.reset();

    SurfaceResult r = SurfaceResult::Ok;
    std::unique_ptr<OffscreenSurface> surface = m_device->createSurface(
        m_surfaceWidth, m_surfaceHeight, SurfaceKind::YuvOverlay, fourcc, &r);
    if (surface) {
        const AVPixelFormat format = sourceFormatOf(fourcc);
        // Input and output share the format, so the scaler only resizes to the surface. On failure
        // the new surface is dropped with the local pointer.
        if (!m_scaler.configure(width, height, format, m_surfaceWidth, m_surfaceHeight, format))
            return false;
        // The overlay's blit scales in the display hardware.
        m_contentWidth = m_surfaceWidth;
        m_contentHeight = m_surfaceHeight;
        m_surfaceFormat = fourcc;
        m_secondary = std::move(surface);
        return true;
    }
    // An RGB blit that changes the size costs more than the conversion itself, so the frame
    // is converted at the picture's size wherever the surface holds it, and the blit copies.
    m_contentWidth = m_pictureWidth > 0 ? std::min(m_pictureWidth, m_surfaceWidth) : m_surfaceWidth;
    m_contentHeight =
        m_pictureHeight > 0 ? std::min(m_pictureHeight, m_surfaceHeight) : m_surfaceHeight;
    // The conversion is set up before any RGB surface is made; if it fails, no surface is made.
    if (!createRgbConversion(fourcc, m_contentWidth, m_contentHeight))
        return false;
    m_surfaceFormat = kRgbSurface;
    // Video memory is tried first, then any memory.
    surface = m_device->createSurface(m_surfaceWidth, m_surfaceHeight, SurfaceKind::RgbVideoMemory,
                                      fourcc, &r);
    if (!surface)
        surface = m_device->createSurface(m_surfaceWidth, m_surfaceHeight,
                                          SurfaceKind::RgbAnyMemory, fourcc, &r);
    if (!surface) {
        showSurfaceError("IDirectDraw_CreateSurface() failed", r);
        // Releasing the scaler keeps ready() false while there is no surface.
        m_scaler.release();
        return false;
    }
    m_secondary = std::move(surface);
    return true;
}

bool ScaleviewDriver::createRgbConversion(uint32_t fourcc, int width, int height)
{
    if (!isDisplayableFormat(fourcc))
        return false;
    const AVPixelFormat target = rgbSurfaceFormat(m_screenMode);
    if (target == AV_PIX_FMT_NONE) {
        // The 15- and 16-bit modes have overlays only.
        std::printf("Could not initialize conversion context!\n");
        return false;
    }
    // Uses the source size that createSecondarySurface stored just before, so this call must
    // follow those assignments.
    return m_scaler.configure(m_sourceWidth, m_sourceHeight, sourceFormatOf(fourcc), width, height,
                              target);
}

void ScaleviewDriver::updateWindowRect()
{
    SurfaceRect client{};
    const bool haveClient = m_device->clientRectOnScreen(&client) == SurfaceResult::Ok;
    // When windowed, the client rectangle is used, or the old one is kept if the client rectangle
    // cannot be read.
    if (!*m_record.fullScreen) {
        if (haveClient)
            m_windowRect = client;
        return;
    }
    const ScreenMetrics metrics = m_device->screenMetrics();
    // In full screen with a single monitor, the whole screen is used.
    if (metrics.monitorCount <= 1) {
        m_windowRect = SurfaceRect{0, 0, metrics.screenWidth, metrics.screenHeight};
        return;
    }
    if (!haveClient)
        return;
    m_windowRect = client;
    SurfaceRect monitor{};
    // With several monitors, the monitor under the client's centre is used. For example, a client
    // from x 1920 to 3840 has its centre at 2880. If no monitor is found, the client rectangle
    // stays.
    const int x = client.left + (client.right - client.left) / 2;
    const int y = client.top + (client.bottom - client.top) / 2;
    if (m_device->monitorRectAt(x, y, &monitor) == SurfaceResult::Ok)
        m_windowRect = monitor;
}

bool ScaleviewDriver::fit(PictureFit *result)
{
    const ScreenMetrics metrics = m_device->screenMetrics();
    // The picture is cut to the screen, or to the box of all monitors when there are several.
    const SurfaceRect bounds = metrics.monitorCount <= 1
                                   ? SurfaceRect{0, 0, metrics.screenWidth, metrics.screenHeight}
                                   : SurfaceRect{metrics.virtualLeft, metrics.virtualTop,
                                                 metrics.virtualLeft + metrics.virtualWidth,
                                                 metrics.virtualTop + metrics.virtualHeight};
    PictureFit f;
    // fitPicture fails when the ratio is 0, before the first frame; nothing changes then.
    if (!fitPicture(m_windowRect, m_ratio, bounds, m_contentWidth, m_contentHeight, &f))
        return false;
    m_pictureWidth = f.pictureWidth;
    m_pictureHeight = f.pictureHeight;
    int x = f.picture.left, y = f.picture.top;
    // If the conversion to client coordinates fails, the rectangle published before stays.
    if (m_device->screenToClient(&x, &y) == SurfaceResult::Ok) {
        const int32_t picture[4] = {x, y, x + f.pictureWidth, y + f.pictureHeight};
        TarvexPictureRect::publish(m_record.pictureSequence, m_record.picture, picture);
    }
    *result = f;
    return true;
}

bool ScaleviewDriver::displayFrame(const DisplayFrameData &frame)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_ratio = frame.ratio;
    PictureFit f;
    // The fit comes first so that m_pictureWidth and m_pictureHeight are current for the
    // comparison below; the fit's answer is not used.
    fit(&f);
    if (!isDisplayableFormat(frame.format))
        return false;
    // The surface follows the picture's size as well as the frame's.
    if (frame.format != m_requestedFormat || frame.width != m_sourceWidth ||
        frame.height != m_sourceHeight || m_pictureWidth != m_previousPictureWidth ||
        m_pictureHeight != m_previousPictureHeight)
        createSecondarySurface(frame.width, frame.height, frame.format);
    uint8_t *pixels = nullptr;
    int pitch = 0;
    if (!lockSecondary(&pixels, &pitch))
        return false;
    fillSurface(frame, pixels, pitch);
    m_secondary->unlock();
    blitPicture();
    return true;
}

bool ScaleviewDriver::lockSecondary(uint8_t **pixels, int *pitch)
{
    if (!m_secondary)
        return false;
    SurfaceResult r = m_secondary->lock(pixels, pitch);
    // A lost surface gets one restore and one more lock.
    if (r == SurfaceResult::Lost && m_secondary->restore() == SurfaceResult::Ok)
        r = m_secondary->lock(pixels, pitch);
    return r == SurfaceResult::Ok;
}

void ScaleviewDriver::fillSurface(const DisplayFrameData &frame, uint8_t *pixels, int pitch)
{
    // Converted straight into the surface: no staging copy.
    uint8_t *planes[3] = {pixels, nullptr, nullptr};
    // RGB surfaces and YUY2 overlays are a single plane at `pixels`.
    int pitches[3] = {pitch, 0, 0};
    if (m_surfaceFormat == kFourccYv12) {
        // The overlay holds Y, then V, then U, the chroma lines at half the pitch.
        uint8_t *v = pixels + static_cast<long>(pitch) * m_surfaceHeight;
        planes[1] = v + static_cast<long>(pitch / 2) * ((m_surfaceHeight + 1) / 2);
        planes[2] = v;
        pitches[1] = pitches[2] = pitch / 2;
    }
    // The overlay gets the full surface size, and RGB gets the content size at the top-left, as
    // the scaler was configured.
    m_scaler.scale(frame.planes, frame.pitches, planes, pitches);
}

bool ScaleviewDriver::blitPicture()
{
    PictureFit f;
    // source is in content coordinates and destination in screen coordinates, as fitPicture gives
    // them.
    if (!m_secondary || !fit(&f) || !f.valid)
        return false;
    // A picture of odd width wider than the source has a surface one pixel narrower (its
    // width is even): the last column is left to the border rather than scaling the blit.
    SurfaceRect destination = f.destination;
    // For example, a picture 721 wide from a 720-wide source gets a 720-wide surface, and the
    // 721-wide destination is cut to 720.
    if (f.source.width() == m_contentWidth && destination.width() == m_contentWidth + 1)
        destination.right -= 1;
    SurfaceResult r = m_device->blit(*m_secondary, f.source, destination);
    // Both the surface and the device are restored, then the blit is tried once more.
    if (r == SurfaceResult::Lost) {
        m_secondary->restore();
        m_device->restore();
        r = m_device->blit(*m_secondary, f.source, destination);
    }
    return r == SurfaceResult::Ok;
}

void ScaleviewDriver::paintBorders()
{
    // Fitted first, so the borders surround the picture about to be drawn, not the
    // one of the window's former size.
    PictureFit f;
    // Only the fit's side effects are needed here: the picture size and the published rectangle.
    fit(&f);
    SurfaceRect client{};
    if (m_device->clientRectOnScreen(&client) != SurfaceResult::Ok)
        return;
    const int w = client.width(), h = client.height();
    const SurfaceRect p = publishedPicture();
    // Each strip reaches 2 pixels into the picture, which the next blit covers.
    m_device->fillBlack(SurfaceRect{0, 0, p.left + 2, h});
    m_device->fillBlack(SurfaceRect{p.right - 2, 0, w, h});
    m_device->fillBlack(SurfaceRect{0, 0, w, p.top + 2});
    m_device->fillBlack(SurfaceRect{0, p.bottom - 2, w, h});
}

SurfaceRect ScaleviewDriver::publishedPicture() const
{
    int32_t p[4];
    // Reads the rectangle that fit last published, in client coordinates.
    TarvexPictureRect::read(m_record.pictureSequence, m_record.picture, p);
    return SurfaceRect{p[0], p[1], p[2], p[3]};
}

int ScaleviewDriver::guiDataExchange(int type, void *data)
{
    std::lock_guard<std::mutex> guard(m_lock);
    switch (type) {
    case GuiWindowMoved:
        updateWindowRect();
        paintBorders();
        blitPicture();
        break;
    case GuiDrawableChanged: {
        // data carries the window handle as an integer.
        const unsigned long window = reinterpret_cast<unsigned long>(data);
        SurfaceResult r = m_device->checkWindow(window);
        if (r != SurfaceResult::Ok) {
            showSurfaceError("Direct X SetCooperativeLevel() failed", r);
            break;
        }
        r = m_device->setTargetWindow(window);
        if (r != SurfaceResult::Ok) {
            showSurfaceError("Direct X SetHWnd failed", r);
            break;
        }
        *m_record.window = window;
        updateWindowRect();
        blitPicture();
        break;
    }
    case GuiExpose:
        // The surface still holds the last frame; before the first one there is
        // no picture, and the window keeps what the player drew.
        if (m_ratio > 0.0) {
            paintBorders();
            blitPicture();
        }
        break;
    case GuiFillWindow:
        // Blacks out only the picture's area.
        m_device->fillBlack(publishedPicture());
        break;
    default:
        break;
    }
    // Answers 0 for every type.
    return 0;
}
