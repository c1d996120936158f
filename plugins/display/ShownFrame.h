// The frame on screen: the display driver keeps one reference to the frame it showed
// last, until another frame is shown. Each frame handed to the driver comes with a
// reference of its own, also when the same frame is shown again.
#pragma once

template <typename Frame> class ShownFrame
{
public:
    using Release = void (*)(Frame *);

    explicit ShownFrame(Release release) : m_release(release) {}

    // Takes over the reference that comes with frame.
    void show(Frame *frame)
    {
        // Shown again, the frame would otherwise be held twice and never return.
        if (m_current)
            m_release(m_current);
        m_current = frame;
    }

    Frame *current() const
    {
        return m_current;
    }

private:
    Release m_release;
    Frame *m_current = nullptr;
};
