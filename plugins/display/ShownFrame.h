// The frame on screen: the display driver keeps one reference to the frame it showed
// last, until another frame is shown or the engine asks for its frames back. Each
// frame handed to the driver comes with a reference of its own, also when the same
// frame is shown again. show runs on the video output thread, giveBack on whichever
// thread the engine asks from; a mutex keeps them apart.
#pragma once

#include <mutex>

template <typename Frame> class ShownFrame {
public:
    using Release = void (*)(Frame *);

    explicit ShownFrame(Release release) : m_release(release) {}

    // Takes over the reference that comes with frame.
    void show(Frame *frame)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Shown again, the frame would otherwise be held twice and never return.
        if (m_current)
            m_release(m_current);
        m_current = frame;
    }

    // Releases the frame kept on screen; answers how many were released (0 or 1).
    int giveBack()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_current)
            return 0;
        m_release(m_current);
        m_current = nullptr;
        return 1;
    }

    Frame *current() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_current;
    }

private:
    Release m_release;
    mutable std::mutex m_lock;
    Frame *m_current = nullptr;
};
