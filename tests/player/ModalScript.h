// Drives a dialog's modal run with real key and mouse events: a timer runs
// a script of steps while ShowModal waits. Also the record editors' lists
// (bookmarks, loops) as the tests see them.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "GuiTestSupport.h"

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

// The rows' labels, top to bottom.
inline std::vector<std::string> rowsOf(wxListCtrl *list)
{
    std::vector<std::string> rows;
    for (long i = 0; i < list->GetItemCount(); ++i)
        rows.push_back(list->GetItemText(i).utf8_str().data());
    return rows;
}

// Selects exactly these rows.
inline void select(wxListCtrl *list, std::initializer_list<long> rows)
{
    for (long i = 0; i < list->GetItemCount(); ++i)
        list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    for (long row : rows)
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

inline bool focusInList(wxListCtrl *list)
{
    const wxWindow *focus = wxWindow::FindFocus();
    return focus && (focus == list || focus->GetParent() == list);
}

struct ColumnHeading {
    const char *text;
    wxListColumnFormat format;
    int width;
};

// The list's columns are exactly these, in order.
inline void expectColumns(wxListCtrl *list, const std::vector<ColumnHeading> &columns)
{
    ASSERT_EQ(list->GetColumnCount(), static_cast<int>(columns.size()));
    for (int i = 0; i < list->GetColumnCount(); ++i) {
        SCOPED_TRACE(i);
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT | wxLIST_MASK_WIDTH);
        ASSERT_TRUE(list->GetColumn(i, column));
        EXPECT_EQ(column.GetText(), columns[i].text);
        EXPECT_EQ(column.GetAlign(), columns[i].format);
        EXPECT_EQ(list->GetColumnWidth(i), columns[i].width);
    }
}

// Whether the editor's Delete (5999) and Rename (6000) buttons are both
// `enabled`, after an update-UI pass.
inline bool editButtonsAre(wxDialog &dialog, bool enabled)
{
    dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return dialog.FindWindow(5999)->IsEnabled() == enabled &&
           dialog.FindWindow(6000)->IsEnabled() == enabled;
}

// A shown frame for the dialogs to belong to.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = new wxFrame(nullptr, wxID_ANY, "parent", wxPoint(100, 100), wxSize(800, 600));
        parent->Show();
        pumpFor(100);
    }
    void TearDown() override
    {
        parent->Destroy();
        pumpFor(50);
    }

    wxFrame *parent = nullptr;
};
