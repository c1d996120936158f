/*
 * Runs the Preferences dialog over three pages: General, Audio and Controls. TransferDataToWindow
 * shows the six public members in the controls, and TransferDataFromWindow takes them back when OK
 * is pressed. The algorithm choice writes m_slowDownType as soon as it changes, so that member
 * always holds the last accepted choice; picking the unavailable type puts that choice back. An
 * update-UI handler reads the live algorithm selection to disable the quality choice while Bypass
 * is picked. The static s_lastPage carries the selected page from one dialog to the next.
 */
#include "settings/SettingsDialog.h"

#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "data/DataFolder.h"
#include "data/StringConvert.h"
#include "platform/WebBrowser.h"

namespace {

// Index in m_typeChoice, whose items are "Type 1" to "Type 4" at 0-3 and then "Bypass".
constexpr int kTypeNotAvailable = 3; // the item "Type 4"
// Index of "Bypass", the fifth item, appended after the four types.
constexpr int kBypass = 4;

// The toolkit asserts on an index a control lacks.
int itemOrNone(int value, unsigned count)
{
    // For example, value 2 with 3 items gives 2, while 3 or -1 gives wxNOT_FOUND and so no
    // selection.
    return value >= 0 && static_cast<unsigned>(value) < count ? value : wxNOT_FOUND;
}

// A label at the left, the choice pushed to the right.
void addRow(wxWindow *parent, wxSizer *column, const wxString &label, wxChoice *choice)
{
    auto *row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    row->AddStretchSpacer();
    row->Add(choice, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    // wxEXPAND lets the row take the column's width; without it the spacer has no room to push the
    // choice to the right.
    column->Add(row, 0, wxEXPAND);
}

} // namespace

int SettingsDialog::s_lastPage = 0;

// Pairs with wxDECLARE_CLASS in the header.
wxIMPLEMENT_CLASS(SettingsDialog, wxPropertySheetDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(SettingsDialog, wxPropertySheetDialog)
    EVT_CHOICE(ID_SlowDownType, SettingsDialog::OnSlowDownType)
    EVT_UPDATE_UI(ID_SlowDownQuality, SettingsDialog::OnUpdateQuality)
    EVT_BUTTON(wxID_HELP, SettingsDialog::OnHelp)
wxEND_EVENT_TABLE()
    // clang-format on

    void OpenHelpPage()
{
    // An absolute path: a bare name would follow the current folder.
    OpenWebPage(FromStdString(ExeRelativePath("DVDHelp.htm")));
}

SettingsDialog::SettingsDialog(wxWindow *parent)
{
    // Setting the extra style outright would drop the dialog's event blocking,
    // and its commands would climb to the main window.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY | wxDIALOG_EX_CONTEXTHELP);
    // The extra style is set before Create because the context-help button is decided when the
    // window is made.
    Create(parent, wxID_ANY, _("Preferences"));
    // The Help button's id is wxID_HELP, which the event table sends to OnHelp.
    CreateButtons(wxOK | wxCANCEL | wxHELP);

    wxBookCtrlBase *book = GetBookCtrl();
    // The order of AddPage fixes the page indices that s_lastPage stores; the true selects General
    // for now.
    book->AddPage(CreateGeneralPage(book), _("General"), true);
    book->AddPage(CreateAudioPage(book), _("Audio"));
    book->AddPage(CreateControlsPage(book), _("Controls"));

    // The dialog is sized to its largest page before an earlier page is selected.
    LayoutDialog();
    // Skips a stored wxNOT_FOUND (-1) or an index past the page count.
    if (s_lastPage >= 0 && static_cast<size_t>(s_lastPage) < book->GetPageCount())
        book->SetSelection(s_lastPage);
}

SettingsDialog::~SettingsDialog()
{
    // GetSelection may give wxNOT_FOUND; the constructor's range check then ignores it.
    s_lastPage = GetBookCtrl()->GetSelection();
}

wxWindow *SettingsDialog::CreateGeneralPage(wxWindow *book)
{
    auto *page = new wxPanel(book);
    auto *column = new wxBoxSizer(wxVERTICAL);
    m_fullScreenBox = new wxCheckBox(page, ID_OpenFullScreen, _("Open in Full Screen mode"));
    column->Add(m_fullScreenBox, 0, wxALL, 5);
    m_lastPosBox = new wxCheckBox(page, ID_UseLastWindowPos, _("Open with Last Window Positions"));
    column->Add(m_lastPosBox, 0, wxALL, 5);
    const wxString starts[] = {_("Beginning"), _("Last position"), _("Last bookmark")};
    // With one row and wxRA_SPECIFY_ROWS the three items sit side by side; their indices 0-2 match
    // m_startPlayingFrom.
    m_startRadio =
        new wxRadioBox(page, ID_StartPlayingFrom, _("&Start playing from:"), wxDefaultPosition,
                       wxDefaultSize, WXSIZEOF(starts), starts, 1, wxRA_SPECIFY_ROWS);
    column->Add(m_startRadio, 0, wxALL | wxEXPAND, 5);
    page->SetSizer(column);
    return page;
}

wxWindow *SettingsDialog::CreateAudioPage(wxWindow *book)
{
    auto *page = new wxPanel(book);
    auto *column = new wxBoxSizer(wxVERTICAL);
    auto *group = new wxStaticBoxSizer(wxVERTICAL, page, _("Time Stretch Settings:"));
    // The group's controls are made as children of the static box itself.
    wxWindow *box = group->GetStaticBox();

    m_typeChoice = new wxChoice(box, ID_SlowDownType);
    // The loop appends indices 0-3, and "Bypass" then lands at 4, which is the order
    // kTypeNotAvailable and kBypass rely on.
    for (int type = 1; type <= 4; ++type)
        m_typeChoice->Append(wxString::Format(_("Type %d"), type));
    m_typeChoice->Append(_("Bypass"));
    addRow(box, group, _("Algorithm:"), m_typeChoice);

    m_qualityChoice = new wxChoice(box, ID_SlowDownQuality);
    m_qualityChoice->Append(_("Good "));
    m_qualityChoice->Append(_("Better "));
    m_qualityChoice->Append(_("Best "));
    addRow(box, group, _("Quality:"), m_qualityChoice);

    column->Add(group, 0, wxALL | wxEXPAND, 5);
    page->SetSizer(column);
    return page;
}

wxWindow *SettingsDialog::CreateControlsPage(wxWindow *book)
{
    auto *page = new wxPanel(book);
    auto *column = new wxBoxSizer(wxVERTICAL);
    auto *group = new wxStaticBoxSizer(wxVERTICAL, page, _("Rewind On Pause:"));
    wxWindow *box = group->GetStaticBox();

    m_rewindChoice = new wxChoice(box, ID_RewindSeconds);
    // Eleven items, 0 to 10, so an item's index equals its seconds.
    for (int seconds = 0; seconds <= 10; ++seconds)
        m_rewindChoice->Append(wxString::Format(_("  %d"), seconds));
    addRow(box, group, _("Seconds:"), m_rewindChoice);

    column->Add(group, 0, wxALL | wxEXPAND, 5);
    page->SetSizer(column);
    return page;
}

bool SettingsDialog::TransferDataToWindow()
{
    m_typeChoice->SetSelection(itemOrNone(m_slowDownType, m_typeChoice->GetCount()));
    m_qualityChoice->SetSelection(itemOrNone(m_quality, m_qualityChoice->GetCount()));
    m_fullScreenBox->SetValue(m_openFullScreen);
    m_lastPosBox->SetValue(m_useLastWindowPos);
    // The start logic treats any other value as the beginning.
    const int start = itemOrNone(m_startPlayingFrom, m_startRadio->GetCount());
    // A radio box must show one item. For example, a stored 7 shows "Beginning", and OK then
    // stores 0.
    m_startRadio->SetSelection(start == wxNOT_FOUND ? 0 : start);
    m_rewindChoice->SetSelection(itemOrNone(m_rewindSeconds, m_rewindChoice->GetCount()));
    return true;
}

bool SettingsDialog::TransferDataFromWindow()
{
    // With no item selected, the member keeps its value.
    const auto take = [](const wxChoice *choice, int &member) {
        if (choice->GetSelection() != wxNOT_FOUND)
            member = choice->GetSelection();
    };
    take(m_typeChoice, m_slowDownType);
    take(m_qualityChoice, m_quality);
    m_openFullScreen = m_fullScreenBox->IsChecked();
    m_useLastWindowPos = m_lastPosBox->IsChecked();
    // The radio box always has a selection, so its value is taken without the check.
    m_startPlayingFrom = m_startRadio->GetSelection();
    take(m_rewindChoice, m_rewindSeconds);
    return true;
}

// A Cancel leaves nothing wrong: the caller reads the members only after OK.
void SettingsDialog::OnSlowDownType(wxCommandEvent &event)
{
    if (event.GetEventType() != wxEVT_CHOICE)
        return;
    // Choosing "Bypass" (4) stores 4 at once; choosing "Type 4" (3) shows the message instead.
    if (event.GetSelection() != kTypeNotAvailable) {
        m_slowDownType = event.GetSelection();
        return;
    }
    wxMessageBox(_("Sorry, this slow down type is currently not available.\nMight be in a future "
                   "update."),
                 _("Slow Down Type"), wxOK | wxCENTRE, this);
    // Brings the dialog back to the front after the message box closes.
    Raise();
    // Puts back the last accepted type, or no selection if that member is out of range.
    m_typeChoice->SetSelection(itemOrNone(m_slowDownType, m_typeChoice->GetCount()));
}

void SettingsDialog::OnUpdateQuality(wxUpdateUIEvent &event)
{
    // Reads the control, not m_slowDownType, so the enabled state follows the current selection.
    event.Enable(m_typeChoice->GetSelection() != kBypass);
}

void SettingsDialog::OnHelp(wxCommandEvent &)
{
    OpenHelpPage();
}
