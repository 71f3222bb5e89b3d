/*
 * Shows a modal message box with wxWidgets: an optional error icon beside the message, and one OK
 * button that Enter and Escape both press. Without an application object the caption and message
 * go to stderr instead.
 */
#include "platform/dialogs.h"

#include "platform/wx_text.h"

#include <cstdio>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

wxString DisplayText(const Text& text)
{
    wxString shown = ToWxString(text);
    // Windows-style line ends become single newlines, so the static text shows no doubled breaks.
    shown.Replace("\r\n", "\n");
    return shown;
}

} // namespace

void ShowMessageBox(const Text& message, const Text& caption, MessageIcon icon)
{
    if (wxTheApp == nullptr) {
        // No toolkit: the console is the only place left to say it.
        std::fprintf(stderr, "%s\n%s\n", TextToUtf8(caption).c_str(), TextToUtf8(message).c_str());
        return;
    }
    wxDialog dialog(nullptr, wxID_ANY, ToWxString(caption), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                    MessageBoxName);
    auto* content = new wxBoxSizer(wxHORIZONTAL);
    if (icon == MessageIcon::Error) {
        content->Add(new wxStaticBitmap(&dialog, wxID_ANY, wxArtProvider::GetBitmap(wxART_ERROR, wxART_MESSAGE_BOX)), 0,
                     wxALL, 12);
    }
    content->Add(new wxStaticText(&dialog, wxID_ANY, DisplayText(message)), 1, wxALL | wxALIGN_CENTER_VERTICAL, 12);
    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(content, 1, wxEXPAND);
    auto* ok = new wxButton(&dialog, wxID_OK);
    ok->SetDefault();
    layout->Add(ok, 0, wxALIGN_CENTER | wxBOTTOM, 12);
    dialog.SetSizerAndFit(layout);
    // Escape closes the box as OK; no other result exists.
    dialog.SetEscapeId(wxID_OK);
    dialog.CentreOnScreen();
    dialog.ShowModal();
}
