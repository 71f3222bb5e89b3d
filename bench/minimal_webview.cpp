// The floor for the program's start-up time and memory: one window holding one web view that loads a blank
// page, and nothing else.

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/webview.h>

class MinimalWebViewApp : public wxApp
{
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "minimal-webview", wxDefaultPosition, wxSize(640, 480));
        wxWebView::New(frame, wxID_ANY, "about:blank");
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(MinimalWebViewApp);
