#pragma once

#include <functional>
#include <string>

#include <wx/string.h>

class wxWebView;

// What the browser control decides about the navigations and responses of its web view, besides what the
// toolkit's own NAVIGATING event refuses.
struct PagePolicies
{
    // Called with the address of a main-frame response of Flash content (by its content type), from inside the
    // engine's decision: whatever would start another navigation must wait for the event loop. The engine does not
    // load the response. Empty: Flash content is treated like any other response.
    std::function<void(const wxString& address)> showFlash;
    // Whether a main-frame navigation to the address is the one the program asked for: that page may play sound
    // from its start, the user's choice of it being the gesture the engine otherwise waits for inside the page.
    // Pages reached from there keep the engine's default, which lets them start sound only after a click.
    std::function<bool(const std::string& address)> chosen;
    // Whether the view shows nothing it cannot show itself: a response that the engine would save as a download is
    // refused.
    std::function<bool()> silent;
};

// Registers the view's policies, after the toolkit's own handler. Call once, when the view is made.
void DecidePagePolicies(wxWebView* view, PagePolicies policies);
