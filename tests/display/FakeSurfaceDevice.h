// A surface device in memory, for testing the display driver without a display:
// a configurable screen format, overlay support, monitors and window geometry; it
// records blits and fills, can report surfaces as lost, and counts calls that
// overlap (which the driver's lock must prevent). Like a real device it remembers the
// window's place when asked for the client area and translates with that place, so a
// driver that misses a move draws in the old place.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "SurfaceDevice.h"

struct FakeScreen {
    PixelFormat format{32, 0xFF0000, 0x00FF00, 0x0000FF, false};
    bool overlays = false;
    SurfaceRect client{0, 0, 1280, 720}; // the window's client area on screen
    ScreenMetrics metrics{1920, 1080, 0, 0, 1920, 1080, 1};
    std::vector<SurfaceRect> monitors; // monitorRectAt answers the one holding the point
    unsigned long validWindows[2] = {1, 2};
    int loseSurfaceLocks = 0; // the next n locks answer Lost
    int loseBlits = 0;        // the next n blits answer Lost
    bool slowCalls = false;   // each call yields, so overlaps show

    struct Blit {
        SurfaceRect source;
        SurfaceRect destination;   // screen coordinates
        int clientLeft, clientTop; // the destination's corner in the window
    };
    std::vector<Blit> blits;
    std::vector<SurfaceRect> fills;
    std::vector<SurfaceKind> surfacesMade;
    int surfaceRestores = 0;
    int primaryRestores = 0;
    unsigned long target = 0;
    int geometryReads = 0; // clientRectOnScreen calls
    int rememberedLeft = 0, rememberedTop = 0;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
};

class FakeSurface : public OffscreenSurface {
public:
    FakeSurface(FakeScreen &screen, int width, int height, int bytesPerPixel)
        : m_screen(screen), m_width(width), m_height(height), m_pitch(width * bytesPerPixel + 16),
          m_pixels(static_cast<size_t>(m_pitch) * height * 2)
    {
    }
    int width() const override
    {
        return m_width;
    }
    int height() const override
    {
        return m_height;
    }
    SurfaceResult lock(uint8_t **pixels, int *pitch) override
    {
        if (m_screen.loseSurfaceLocks > 0) {
            --m_screen.loseSurfaceLocks;
            return SurfaceResult::Lost;
        }
        *pixels = m_pixels.data();
        *pitch = m_pitch;
        return SurfaceResult::Ok;
    }
    void unlock() override {}
    SurfaceResult restore() override
    {
        ++m_screen.surfaceRestores;
        return SurfaceResult::Ok;
    }
    const std::vector<uint8_t> &pixels() const
    {
        return m_pixels;
    }
    int pitch() const
    {
        return m_pitch;
    }

private:
    FakeScreen &m_screen;
    int m_width, m_height, m_pitch;
    std::vector<uint8_t> m_pixels;
};

class FakeSurfaceDevice : public SurfaceDevice {
public:
    explicit FakeSurfaceDevice(FakeScreen &screen) : m_screen(screen) {}

    SurfaceResult checkWindow(unsigned long window) override
    {
        Call c(m_screen);
        return known(window) ? SurfaceResult::Ok : SurfaceResult::NoWindow;
    }
    SurfaceResult setTargetWindow(unsigned long window) override
    {
        Call c(m_screen);
        if (!known(window))
            return SurfaceResult::NoWindow;
        m_screen.target = window;
        m_screen.rememberedLeft = m_screen.client.left;
        m_screen.rememberedTop = m_screen.client.top;
        return SurfaceResult::Ok;
    }
    SurfaceResult pixelFormat(PixelFormat *format) override
    {
        Call c(m_screen);
        *format = m_screen.format;
        return SurfaceResult::Ok;
    }
    std::unique_ptr<OffscreenSurface> createSurface(int width, int height, SurfaceKind kind,
                                                    uint32_t, SurfaceResult *result) override
    {
        Call c(m_screen);
        if (kind == SurfaceKind::YuvOverlay && !m_screen.overlays) {
            *result = SurfaceResult::NotAvailable;
            return nullptr;
        }
        m_screen.surfacesMade.push_back(kind);
        *result = SurfaceResult::Ok;
        const int bytes = kind == SurfaceKind::YuvOverlay ? 2 : m_screen.format.bitsPerPixel / 8;
        auto surface = std::make_unique<FakeSurface>(m_screen, width, height, bytes);
        lastSurface = surface.get();
        return surface;
    }
    SurfaceResult blit(OffscreenSurface &, const SurfaceRect &source,
                       const SurfaceRect &destination) override
    {
        Call c(m_screen);
        if (m_screen.loseBlits > 0) {
            --m_screen.loseBlits;
            return SurfaceResult::Lost;
        }
        m_screen.blits.push_back({source, destination, destination.left - m_screen.rememberedLeft,
                                  destination.top - m_screen.rememberedTop});
        return SurfaceResult::Ok;
    }
    SurfaceResult restore() override
    {
        Call c(m_screen);
        ++m_screen.primaryRestores;
        return SurfaceResult::Ok;
    }
    SurfaceResult clientRectOnScreen(SurfaceRect *rect) override
    {
        Call c(m_screen);
        ++m_screen.geometryReads;
        m_screen.rememberedLeft = m_screen.client.left;
        m_screen.rememberedTop = m_screen.client.top;
        *rect = m_screen.client;
        return SurfaceResult::Ok;
    }
    SurfaceResult screenToClient(int *x, int *y) override
    {
        Call c(m_screen);
        *x -= m_screen.rememberedLeft;
        *y -= m_screen.rememberedTop;
        return SurfaceResult::Ok;
    }
    ScreenMetrics screenMetrics() override
    {
        Call c(m_screen);
        return m_screen.metrics;
    }
    SurfaceResult monitorRectAt(int x, int y, SurfaceRect *rect) override
    {
        Call c(m_screen);
        for (const SurfaceRect &m : m_screen.monitors)
            if (x >= m.left && x < m.right && y >= m.top && y < m.bottom) {
                *rect = m;
                return SurfaceResult::Ok;
            }
        return SurfaceResult::Failed;
    }
    SurfaceResult fillBlack(const SurfaceRect &client) override
    {
        Call c(m_screen);
        m_screen.fills.push_back(client);
        return SurfaceResult::Ok;
    }

    FakeSurface *lastSurface = nullptr;

private:
    // Counts a call that starts while another is still running.
    struct Call {
        explicit Call(FakeScreen &s) : screen(s)
        {
            if (screen.inside.fetch_add(1) != 0)
                ++screen.overlaps;
            if (screen.slowCalls)
                std::this_thread::yield();
        }
        ~Call()
        {
            screen.inside.fetch_sub(1);
        }
        FakeScreen &screen;
    };

    bool known(unsigned long window) const
    {
        return window == m_screen.validWindows[0] || window == m_screen.validWindows[1];
    }

    FakeScreen &m_screen;
};
