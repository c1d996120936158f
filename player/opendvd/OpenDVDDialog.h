// The Open DVD dialog: a DVD drive, or a folder that holds a VIDEO_TS folder.
// The caller sets useDevice, driveIndex and folderPath before the modal run
// and reads them back after OK; checking the choice is the caller's. GUI
// thread only.
#pragma once

#include <wx/dialog.h>

class wxChoice;
class wxRadioButton;
class wxTextCtrl;

enum OpenDvdControlId {
    ID_OpenDvdDeviceRadio = 99,
    ID_OpenDvdFolderRadio = 100,
    ID_OpenDvdDriveChoice = 101,
    ID_OpenDvdBrowse = 102,
    ID_OpenDvdFolderText = 103,
};

class OpenDVDDialog : public wxDialog {
public:
    explicit OpenDVDDialog(wxWindow *parent);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxTextCtrl *folderText;
    wxRadioButton *folderRadio;
    wxString folderPath; // ".../VIDEO_TS"
    int driveIndex;      // into the DVD drive list; -1 when none is chosen
    bool useDevice;      // "DVD Device:" is chosen

private:
    void OnRadio(wxCommandEvent &event);
    void OnBrowse(wxCommandEvent &event);
    void UpdateEnabling();

    wxRadioButton *m_deviceRadio;
    wxChoice *m_driveChoice;
    wxButton *m_browseButton;

    wxDECLARE_EVENT_TABLE();
};
