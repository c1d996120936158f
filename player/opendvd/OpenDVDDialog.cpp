/*
 * Builds the Open DVD dialog and moves its three public values between fields and controls.
 * TransferDataToWindow fills the radios, the drive list and the folder text and sets the enabling;
 * TransferDataFromWindow reads them back after OK. The radios enable either the drive list or the
 * folder field with its browse button. Browse stores only a folder that resolves to an existing
 * VIDEO_TS directory.
 */
#include "opendvd/OpenDVDDialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "data/StringConvert.h"
#include "opendvd/VideoTsChoice.h"
#include "platform/DvdDrives.h"

namespace {

// GTK cuts "VIDEO_TS folder:" below 138 pixels and "DVD Device:" below 110;
// both radios take the larger so the fields line up.
constexpr int kRadioWidth = 138;
// Width of both the drive list and the folder field, so the two rows line up.
constexpr int kFieldWidth = 220;

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(OpenDVDDialog, wxDialog)
    EVT_RADIOBUTTON(ID_OpenDvdDeviceRadio, OpenDVDDialog::OnRadio)
    EVT_RADIOBUTTON(ID_OpenDvdFolderRadio, OpenDVDDialog::OnRadio)
    EVT_BUTTON(ID_OpenDvdBrowse, OpenDVDDialog::OnBrowse)
wxEND_EVENT_TABLE()
    // clang-format on

    OpenDVDDialog::OpenDVDDialog(wxWindow *parent)
    : wxDialog(parent, wxID_ANY, "Open DVD", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog"),
      folderText(nullptr), folderRadio(nullptr), driveIndex(0), useDevice(true)
{
    const int rowFlags = wxALL | wxALIGN_CENTER_VERTICAL;

    m_deviceRadio =
        new wxRadioButton(this, ID_OpenDvdDeviceRadio, "DVD Device:", wxDefaultPosition,
                          wxSize(kRadioWidth, -1), wxRB_GROUP, wxDefaultValidator, "radioButton");
    m_driveChoice =
        new wxChoice(this, ID_OpenDvdDriveChoice, wxDefaultPosition, wxSize(kFieldWidth, -1), 0,
                     nullptr, 0, wxDefaultValidator, "choice");
    // Each drive is listed as its letter, two spaces and its description; its place in the list is
    // the index kept in driveIndex.
    const int drives = CountDvdDrives();
    for (int i = 0; i < drives; ++i)
        m_driveChoice->Append(
            FromStdString(GetDvdDriveLetter(i) + "  " + GetDvdDriveDescription(i)));
    wxBoxSizer *deviceRow = new wxBoxSizer(wxHORIZONTAL);
    deviceRow->Add(m_deviceRadio, 0, rowFlags, 5);
    deviceRow->Add(m_driveChoice, 0, rowFlags, 5);

    folderRadio =
        new wxRadioButton(this, ID_OpenDvdFolderRadio, "VIDEO_TS folder:", wxDefaultPosition,
                          wxSize(kRadioWidth, -1), 0, wxDefaultValidator, "radioButton");
    folderText = new wxTextCtrl(this, ID_OpenDvdFolderText, wxEmptyString, wxDefaultPosition,
                                wxSize(kFieldWidth, -1), 0, wxDefaultValidator, "text");
    m_browseButton = new wxButton(this, ID_OpenDvdBrowse, "Browse...", wxDefaultPosition,
                                  wxDefaultSize, 0, wxDefaultValidator, "button");
    wxBoxSizer *folderRow = new wxBoxSizer(wxHORIZONTAL);
    folderRow->Add(folderRadio, 0, rowFlags, 5);
    folderRow->Add(folderText, 0, rowFlags, 5);
    folderRow->Add(m_browseButton, 0, rowFlags, 5);

    wxStdDialogButtonSizer *buttons = new wxStdDialogButtonSizer;
    wxButton *ok = new wxButton(this, wxID_OK);
    // OK is the default button both here and through SetDefaultItem, so Enter confirms the dialog.
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL));
    buttons->Realize();

    wxBoxSizer *top = new wxBoxSizer(wxVERTICAL);
    top->Add(deviceRow, 0, wxALL | wxEXPAND, 10);
    top->Add(folderRow, 0, wxALL | wxEXPAND, 10);
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 5);
    // Fit sizes the dialog to its rows, so the fixed widths above decide how wide it is.
    SetSizerAndFit(top);
    SetDefaultItem(ok);
    Centre(wxBOTH);
}

bool OpenDVDDialog::TransferDataToWindow()
{
    m_deviceRadio->SetValue(useDevice);
    folderRadio->SetValue(!useDevice);
    // An index outside the list, such as -1 or one past the drives now present, leaves the choice
    // as it is.
    if (driveIndex >= 0 && driveIndex < static_cast<int>(m_driveChoice->GetCount()))
        m_driveChoice->SetSelection(driveIndex);
    // ChangeValue sets the text without sending a text-change event.
    folderText->ChangeValue(folderPath);
    UpdateEnabling();
    return true;
}

bool OpenDVDDialog::TransferDataFromWindow()
{
    useDevice = m_deviceRadio->GetValue();
    driveIndex = m_driveChoice->GetSelection(); // wxNOT_FOUND is -1
    folderPath = folderText->GetValue();
    return true;
}

void OpenDVDDialog::OnRadio(wxCommandEvent &)
{
    UpdateEnabling();
}

void OpenDVDDialog::UpdateEnabling()
{
    // Enabling follows the device radio alone; the folder radio is its complement in the same
    // group.
    const bool device = m_deviceRadio->GetValue();
    m_driveChoice->Enable(device);
    folderText->Enable(!device);
    m_browseButton->Enable(!device);
}

void OpenDVDDialog::OnBrowse(wxCommandEvent &)
{
    // The browser opens at the folder path already stored.
    wxDirDialog dialog(this, "Choose a VIDEO_TS Folder", folderPath, 0, wxDefaultPosition,
                       wxDefaultSize, "wxDirCtrl");
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString chosen = dialog.GetPath();
    // The pick may be the disc folder, its VIDEO_TS or its AUDIO_TS; each resolves to the disc
    // folder's VIDEO_TS, e.g. /media/disc/AUDIO_TS gives /media/disc/VIDEO_TS when that directory
    // exists.
    const std::string stored = VideoTsPathOfChoice(ToStdString(chosen));
    // An empty result means no VIDEO_TS directory is there; the stored path and the field stay
    // unchanged.
    if (stored.empty()) {
        wxMessageBox(chosen + " is a NOT valid VIDEO_TS path.", "Error", wxOK | wxCENTRE, this);
        return;
    }
    folderPath = FromStdString(stored);
    folderText->ChangeValue(folderPath);
}
