// Drives a dialog's modal run with real key and mouse events: a timer runs
// the steps while ShowModal runs. Header-only, for the window tests.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

// One step of a modal run: `act` runs once, then the run waits until `done`
// holds before the next step.
struct Step {
    std::function<void()> act;
    std::function<bool()> done;
};

// Shows `dialog` modally while a timer runs the steps; the last step is
// expected to end the run. A step that waits more than 5 s ends the run
// with -1 and fails the test.
class ModalScript : public wxTimer {
public:
    ModalScript(wxDialog &dialog, std::vector<Step> steps)
        : m_dialog(dialog), m_steps(std::move(steps))
    {
    }
    int run()
    {
        Start(30);
        const int answer = m_dialog.ShowModal();
        Stop();
        EXPECT_TRUE(m_next == m_steps.size() || (m_next + 1 == m_steps.size() && m_acted))
            << "the run ended at step " << m_next;
        return answer;
    }
    void Notify() override
    {
        if (!m_dialog.IsModal())
            return;
        const auto now = std::chrono::steady_clock::now();
        if (!m_started) {
            // Xvfb has no window manager: keys go to the window under the pointer.
            m_started = true;
            m_since = now;
            const wxRect r = m_dialog.GetScreenRect();
            wxUIActionSimulator().MouseMove(r.x + r.width / 2, r.y + 10);
            return;
        }
        if (m_next < m_steps.size()) {
            Step &step = m_steps[m_next];
            if (!m_acted) {
                m_acted = true;
                m_since = now;
                if (step.act)
                    step.act();
                return;
            }
            if (!step.done || step.done()) {
                ++m_next;
                m_acted = false;
                return;
            }
        }
        if (now - m_since > std::chrono::seconds(5)) {
            ADD_FAILURE() << "step " << m_next << " never finished";
            m_next = m_steps.size();
            m_dialog.EndModal(-1);
        }
    }

private:
    wxDialog &m_dialog;
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    bool m_acted = false;
    bool m_started = false;
    std::chrono::steady_clock::time_point m_since;
};

inline void typeText(const char *text)
{
    wxUIActionSimulator sim;
    for (const char *c = text; *c; ++c)
        sim.Char(*c);
}

inline void pressKey(int key, int modifiers = wxMOD_NONE)
{
    wxUIActionSimulator().Char(key, modifiers);
}

inline void clickAt(const wxPoint &screen, int button = wxMOUSE_BTN_LEFT)
{
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    sim.MouseClick(button);
}

inline void clickButton(wxWindow *button)
{
    clickAt(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
}
