// The floor for the program's start-up time and memory: one window holding one web view that loads a blank
// page, and nothing else. Given an address, it loads that instead, allowed to play sound by itself as a browser
// allows a page the user has opened (WebKit's own <video> in a plain page, for bench/real_video.py), in a window
// of the player's size or, with "fullscreen", filling the screen.
//
//   minimal_webview [ADDRESS [fullscreen]]

#include <webkit2/webkit2.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/webview.h>

namespace {

gboolean AllowSound(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    WebKitWebsitePolicies* sound =
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    webkit_policy_decision_use_with_policies(decision, sound);
    g_object_unref(sound);
    return TRUE;
}

} // namespace

class MinimalWebViewApp : public wxApp
{
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "minimal-webview", wxDefaultPosition, wxSize(640, 480));
        if (argc < 2) {
            wxWebView::New(frame, wxID_ANY, "about:blank");
            frame->Show();
            return true;
        }
        frame->SetClientSize(640, 360);
        wxWebView* view = wxWebView::New(frame, wxID_ANY);
        g_signal_connect(view->GetNativeBackend(), "decide-policy", G_CALLBACK(AllowSound), nullptr);
        view->LoadURL(argv[1]);
        frame->Show();
        if (argc > 2 && argv[2] == "fullscreen")
            frame->ShowFullScreen(true);
        return true;
    }
};

wxIMPLEMENT_APP(MinimalWebViewApp);
