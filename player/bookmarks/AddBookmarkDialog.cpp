/*
 * Builds the bookmark-naming dialog: a name field and three read-only labels for title, chapter
 * and time, stacked by box sizers above the standard OK and Cancel buttons. The caller fills it
 * with SetFields and reads the typed name back through GetName.
 */
#include "bookmarks/AddBookmarkDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "bookmarks/BookmarkText.h"

namespace {

constexpr int kNameWidth = 105;
constexpr int kGap = 5;

} // namespace

AddBookmarkDialog::AddBookmarkDialog(wxWindow *parent)
    : wxDialog(parent, wxID_ANY, "Add Bookmark", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    // The widest texts the fields show; SetFields replaces them.
    m_pName =
        new wxTextCtrl(this, wxID_ANY, "Bookmark 23", wxDefaultPosition, wxSize(kNameWidth, -1));
    m_pTitle = new wxStaticText(this, wxID_STATIC, "7");
    m_pChapter = new wxStaticText(this, wxID_STATIC, "3");
    m_pTime = new wxStaticText(this, wxID_STATIC, "0:12:35");

    auto *name = new wxBoxSizer(wxHORIZONTAL);
    name->Add(new wxStaticText(this, wxID_STATIC, "Name:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
              kGap);
    name->Add(m_pName, 0, wxALIGN_CENTER_VERTICAL);

    auto *place = new wxBoxSizer(wxHORIZONTAL);
    place->Add(new wxStaticText(this, wxID_STATIC, "Title:"), 0, wxRIGHT, kGap);
    // Three gaps keep the title number apart from the Chapter label.
    place->Add(m_pTitle, 0, wxRIGHT, 3 * kGap);
    place->Add(new wxStaticText(this, wxID_STATIC, "Chapter:"), 0, wxRIGHT, kGap);
    place->Add(m_pChapter, 0);

    auto *time = new wxBoxSizer(wxHORIZONTAL);
    time->Add(new wxStaticText(this, wxID_STATIC, "Time:"), 0, wxRIGHT, kGap);
    time->Add(m_pTime, 0);

    auto *buttons = new wxStdDialogButtonSizer;
    auto *ok = new wxButton(this, wxID_OK);
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL));
    buttons->Realize();

    auto *top = new wxBoxSizer(wxVERTICAL);
    top->Add(name, 0, wxALL, 2 * kGap);
    top->Add(place, 0, wxLEFT | wxRIGHT | wxBOTTOM, 2 * kGap);
    top->Add(time, 0, wxLEFT | wxRIGHT | wxBOTTOM, 2 * kGap);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 2 * kGap);
    // The dialog is sized here to the sample texts given to the controls above, so the real values
    // set later fit in the same space.
    SetSizerAndFit(top);

    // As the default button, OK is pressed by Enter in the name field.
    ok->SetDefault();
    m_pName->SetFocus();
    CentreOnParent();
}

void AddBookmarkDialog::SetFields(const BookmarkRecord &record)
{
    m_pName->SetValue(record.Name);
    // The whole name is selected so that typing replaces it.
    m_pName->SelectAll();
    m_pTitle->SetLabel(OneBasedText(record.TitleNumber));
    m_pChapter->SetLabel(OneBasedText(record.ChapterNumber));
    m_pTime->SetLabel(BookmarkTimeText(record.StartTime));
    // Re-lays the sizers because the new labels may differ in width from the samples.
    Layout();
}

wxString AddBookmarkDialog::GetName() const
{
    return m_pName->GetValue();
}
