#include "platform/ui/dialogs.h"

#include "platform/toolkit/accessibility.h"
#include "platform/toolkit/wx_text.h"
#include "platform/ui/close_requests.h"
#include "platform/ui/keyboard_focus.h"

#include <cstdio>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {

wxString DisplayText(const Text& text)
{
    wxString shown = ToWxString(text);
    shown.Replace("\r\n", "\n");
    return shown;
}

// A dialog owned by no window, which hands the keyboard focus back to the window it was opened from as it goes:
// the window manager would give it to a window of its own choosing (xfwm4 takes the main window) and, by the time
// the program asks for its own, take the request for one older than its choice and refuse it.
class ReturningDialog : public wxDialog
{
public:
    ReturningDialog(const FocusReturn& focusReturn, const Text& caption, const char* name)
        : wxDialog(nullptr, wxID_ANY, ToWxString(caption), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                   name),
          focusReturn_(focusReturn)
    {}

    void EndModal(int code) override
    {
        if (IsActive())
            focusReturn_.PassKeyboardFocus();
        wxDialog::EndModal(code);
    }

private:
    const FocusReturn& focusReturn_;
};

} // namespace

void ShowMessageBox(const Text& message, const Text& caption, MessageIcon icon)
{
    if (wxTheApp == nullptr) {
        // No toolkit: the console is the only place left to say it.
        std::fprintf(stderr, "%s\n%s\n", TextToUtf8(caption).c_str(), TextToUtf8(message).c_str());
        return;
    }
    const FocusReturn focusReturn;
    ReturningDialog dialog(focusReturn, caption, MessageBoxName);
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
    dialog.SetEscapeId(wxID_OK);
    dialog.CentreOnScreen();
    ExposeAsAlert(dialog, TextToUtf8(caption), DisplayText(message).utf8_string());
    // The toolkit's modal loop only grabs input; the program's windows are disabled too, as for its modal windows.
    const wxWindowDisabler otherWindows(&dialog);
    const ModalHold hold([&dialog] {
        if (dialog.IsModal())
            dialog.EndModal(wxID_OK);
    });
    dialog.ShowModal();
}

bool ShowInputBox(const Text& caption, const Text& prompt, Text& value)
{
    if (wxTheApp == nullptr)
        return false;
    const FocusReturn focusReturn;
    ReturningDialog dialog(focusReturn, caption, InputBoxName);
    auto* layout = new wxBoxSizer(wxVERTICAL);
    layout->Add(new wxStaticText(&dialog, wxID_ANY, DisplayText(prompt)), 0, wxLEFT | wxRIGHT | wxTOP, 12);
    auto* field = new wxTextCtrl(&dialog, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(320, -1));
    SetAccessibleName(field->GetHandle(), DisplayText(prompt).utf8_string());
    layout->Add(field, 0, wxEXPAND | wxALL, 12);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* confirm = new wxButton(&dialog, wxID_OK, ToWxString(TextFromUtf8("确认输入(&O)")));
    auto* cancel = new wxButton(&dialog, wxID_CANCEL, ToWxString(TextFromUtf8("取消(&C)")));
    buttons->Add(confirm, 0, wxRIGHT, 12);
    buttons->Add(cancel);
    layout->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    // Enter in the field confirms, as in any input box.
    confirm->SetDefault();
    dialog.SetSizerAndFit(layout);
    dialog.SetAffirmativeId(wxID_OK);
    dialog.SetEscapeId(wxID_CANCEL);
    dialog.CentreOnScreen();
    field->SetFocus();
    {
        const wxWindowDisabler otherWindows(&dialog);
        const ModalHold hold([&dialog] {
            if (dialog.IsModal())
                dialog.EndModal(wxID_CANCEL);
        });
        if (dialog.ShowModal() != wxID_OK)
            return false;
    }
    value = FromWxString(field->GetValue());
    return true;
}
