// The loop window "Loop control": a floating tool window in which the user
// sets an A-B loop inside the playing title (or chapter) or VOB file, as
// hour/minute/second fields with spin buttons and as two sliders, takes the
// points from the playing position, applies them, and keeps named loops per
// disc. It does not enforce the loop: the control panel's timer reads the
// range every tick (LoopRangeSource). The time fields only display; nothing
// typed into them is read. GUI thread only; owned by the main window, which
// shows it in loop mode.
#pragma once

#include <cstdint>

#include <wx/frame.h>
#include <wx/timer.h>

#include "loops/CLoops.h"
#include "loops/LoopLists.h"
#include "loops/LoopRangeRules.h"
#include "panel/LoopRangeSource.h"

class MediaController;
class MyLoopSpinCtrl;
class MyNumericLoopTextCtrl;
class VideoFrame;
class wxButton;
class wxChoice;
class wxSlider;
class wxSpinEvent;

// Ids of the loop window's controls and timer.
enum LoopFrameId {
    ID_LoopStartHourSpin = 100, // 100-102 start, 103-105 end: hours, minutes, seconds
    ID_LoopEndSecondSpin = 105,
    ID_LoopStartHourField = 106, // 106-108 start, 109-111 end
    ID_LoopStartPoint = 112,
    ID_LoopEndPoint = 113,
    ID_LoopStartSlider = 114,
    ID_LoopEndSlider = 115,
    ID_LoopApply = 116,
    ID_LoopSave = 117,
    ID_LoopSaveAs = 118,
    ID_LoopChoice = 119,
    ID_LoopEdit = 120,
    ID_LoopFocusSink = 2000,
    ID_LoopTimer = 3000,
};

class LoopFrame : public wxFrame, public LoopRangeSource {
public:
    // Builds the window and its controls and starts the timer; the controls
    // stay disabled (but Apply/Reset) until a medium is open.
    LoopFrame(VideoFrame *mainWindow, const wxSize &size, MediaController *mediaController);
    ~LoopFrame() override;

    bool Show(bool show = true) override;
    // The focus goes to the focus sink, never to a control of the toolkit's
    // choosing, so that every key reaches the keyboard map.
    void SetFocus() override;

    // LoopRangeSource, for the control panel.
    LoopRange GetLoopRange() const override;
    // Re-reads title, chapter and duration and shows the whole title as the
    // range, listing that title's loops. Nothing without open media; without
    // a duration only the edit state is reset.
    void RefreshFromEngine(bool keepSelection) override;
    // The engine's title, chapter or length seen anew by the window itself: another
    // place refreshes as above; the same one keeps the points the user set (within a new
    // known length), as only the user resets them.
    void FollowEngine();
    void ShowLoopWindow(bool show) override;

    // After a disc opened: the previous disc's loops go to its file and this
    // disc's are read; the list empties until the next refresh.
    void LoadLoops(const std::string &discKey);
    // The lists merged and written to the disc's loop file; the main window
    // calls it as it closes, while every window is whole, so that a box
    // telling a failed write runs safely.
    void SaveLoops();
    // The loop start the panel plays from, in seconds: 0 while an edit is pending.
    int GetLoopStart() const;
    void SetLoopRange(int start, int end);

    // Buttons 112, 113 and 116; also the keyboard map's S, E, A and R.
    void OnStartPoint(wxCommandEvent &event);
    void OnEndPoint(wxCommandEvent &event);
    void OnApply(wxCommandEvent &event);
    // Key events of the window and of its time fields: they go to the main
    // window's keyboard map as the panel's do.
    void OnKeyDown(wxKeyEvent &event);
    void OnKeyUp(wxKeyEvent &event);

    // Cleared by the keyboard map around its calls so that the focus stays.
    bool refocus;
    VideoFrame *mainWindow;
    MediaController *m_pMediaController;
    wxChoice *loopChoice;
    wxButton *applyButton;
    wxTimer timer;
    int loopStart;     // s
    int loopEnd;       // s
    int duration;      // s, of the title or chapter
    int title;         // from 0; -1 none
    int chapter;       // from 0 when seeking by chapter; -1 the whole title
    int selectedLoop;  // index into loopLists.current; -1 none
    bool editPending;  // the range was edited and not applied
    bool rangeSaved;   // nothing to save
    int minLoopLength; // s; 10 until open media was seen, then 2
    // The pointer left the window over the loop list (its drop-down list):
    // the auto-hide waits meanwhile.
    bool mouseOverChoice;
    // Start hours, minutes, seconds; end hours, minutes, seconds.
    MyLoopSpinCtrl *timeFields[6];
    CLoops loops;                     // every saved loop of the disc
    LoopLists loopLists;              // those of the playing title, the others, and whether edited
    MyNumericLoopTextCtrl *focusSink; // holds the keyboard focus
    // The first usable update-UI pass after an unusable one re-reads the title.
    bool wasUnusable;
    // title and chapter were read from this medium's engine.
    bool placeKnown;

private:
    void CreateControls(int height);
    void OnSpinUp(wxSpinEvent &event);
    void OnSpinDown(wxSpinEvent &event);
    void OnSliderScroll(wxScrollEvent &event);
    void OnSave(wxCommandEvent &event);
    void OnSaveAs(wxCommandEvent &event);
    void OnEditLoops(wxCommandEvent &event);
    void OnLoopChoice(wxCommandEvent &event);
    void OnMouseEnterLeave(wxMouseEvent &event);
    void OnUpdateUI(wxUpdateUIEvent &event);
    void OnTimer(wxTimerEvent &event);
    void OnIdle(wxIdleEvent &event);
    void OnMotion(wxMouseEvent &event);
    void OnClose(wxCloseEvent &event);
    void OnPaint(wxPaintEvent &event);
    void OnConsumed(wxSizeEvent &event);
    void OnConsumedMove(wxMoveEvent &event);
    void OnConsumedMouse(wxMouseEvent &event);
    void OnConsumedDestroy(wxWindowDestroyEvent &event);

    // Whether the controller has open media with an instance.
    bool IsMediaOpen() const;
    bool IsVobFile() const;
    bool SeekInChapter() const;
    LoopLimits Limits() const;
    // Takes a moved range: fields, sliders, edit state and focus.
    void TakeEditedSpan(const LoopSpan &span);
    void SetTimeFields(bool isStart, int seconds);
    void PlaceSlider(bool isStart, int seconds);
    void MergeLoops();
    void SplitLoops();
    void FillLoopChoice(bool keepSelection);
    // The list names the selected loop only while the range is that loop's,
    // applied; else none, so that every listed loop can be chosen.
    void ShowSelectedLoop();
    // Plays from the loop start and clears the pending edit.
    void ApplyRange();
    void EnableControls(bool enable);
    void UpdateApplyButton(bool enable);
    // The update-UI step: enabling, and the refresh on entering a title.
    void UpdateFromEngineState();
    void TakeFocus();
    // Around the modal dialogs: the main window's auto-hide waits and a
    // hidden cursor shows.
    void BeginDialog();
    void EndDialog();

    wxSlider *m_pStartSlider;
    wxSlider *m_pEndSlider;
    wxButton *m_pSaveButton;
    wxButton *m_pSaveAsButton;
    wxButton *m_pEditButton;

    wxDECLARE_EVENT_TABLE();
};
