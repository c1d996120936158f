// The Preferences dialog: three pages editing six settings the main window
// and the media controller keep. The caller fills the members, runs the
// dialog modally and takes the members back after OK.
#pragma once

#include <wx/propdlg.h>

class wxChoice;
class wxCheckBox;
class wxRadioBox;
class wxUpdateUIEvent;

enum SettingsDialogIds {
    ID_UseLastWindowPos = 100,
    ID_OpenFullScreen = 101,
    ID_StartPlayingFrom = 102,
    ID_SlowDownType = 104,
    ID_SlowDownQuality = 105,
    ID_RewindSeconds = 106,
};

// Opens the help page beside the executable in the default browser; what
// happens there is not checked.
void OpenHelpPage();

class SettingsDialog : public wxPropertySheetDialog {
public:
    explicit SettingsDialog(wxWindow *parent);
    ~SettingsDialog() override;

    // A choice given a value it has no item for shows no selection, and OK
    // then leaves that member as it was.
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    int m_slowDownType = 0; // 0-3 the types 1-4, 4 bypass
    int m_quality = 0;      // 0 good, 1 better, 2 best
    bool m_openFullScreen = false;
    bool m_useLastWindowPos = true;
    int m_startPlayingFrom = 0; // 0 beginning, 1 last position, 2 last bookmark
    int m_rewindSeconds = 0;    // 0-10

    // The page that was showing when the last dialog went; 0 at start.
    static int s_lastPage;

private:
    wxWindow *CreateGeneralPage(wxWindow *book);
    wxWindow *CreateAudioPage(wxWindow *book);
    wxWindow *CreateControlsPage(wxWindow *book);

    void OnSlowDownType(wxCommandEvent &event);
    void OnUpdateQuality(wxUpdateUIEvent &event);
    void OnHelp(wxCommandEvent &event);

    wxChoice *m_typeChoice = nullptr;
    wxChoice *m_qualityChoice = nullptr;
    wxChoice *m_rewindChoice = nullptr;
    wxCheckBox *m_fullScreenBox = nullptr;
    wxCheckBox *m_lastPosBox = nullptr;
    wxRadioBox *m_startRadio = nullptr;

    wxDECLARE_CLASS(SettingsDialog);
    wxDECLARE_EVENT_TABLE();
};
