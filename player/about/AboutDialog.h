// The About box: the product's name and version, the rights notice and the
// notice on the video-decoding licence, and OK. Shown modally by the main
// window's Help > About.
#pragma once

#include <wx/dialog.h>

class AboutDialog : public wxDialog {
public:
    // Ids of the product line and of OK.
    static constexpr int kProductTextId = 5105;
    static constexpr int kOkId = 5100;

    explicit AboutDialog(wxWindow *parent);

private:
    void CreateControls();
};
