#pragma once

#include <functional>
#include <string>

class wxWebView;

// Everything the program decides about what the pages of its browsers may do, for both browsers, in one place:
// - schemes: a page, or a frame in one, goes only to http, https and about:blank addresses; working offline, only
//   to what needs no network;
// - new windows: none, whatever the target, the features or the page that asks;
// - a page's own dialogs: while the browser is silent, printing, choosing files, logging in, granting
//   permissions, alerts, confirmations, prompts and leaving a page go on without asking anyone, each with the
//   answer that asks nothing of the user (no print, no file, no login, no permission, leave);
// - downloads: while the browser is silent, a response that the engine would save as a file is refused;
// - the sound grant: the page the program asked for may play sound from its start, the user's choice of it being
//   the gesture that the engine otherwise waits for inside the page; pages reached from there keep the engine's
//   default, which lets them start sound only after a click;
// - Flash content, by its name (.swf) or its type: handed to the player instead of loaded.
// The functions are asked at each decision, so the modes may change while the view lives.
struct PagePolicies
{
    std::function<bool()> offline;
    std::function<bool()> silent;
    // Whether a navigation to the address is the one the program asked for.
    std::function<bool(const std::string& address)> chosen;
    // Whether a navigation to the address is the player's own page, which is let through though it names a movie.
    std::function<bool(const std::string& address)> playerPage;
    // Called with the address of Flash content, from inside the engine's decision: whatever would start another
    // navigation must wait for the event loop. Empty: Flash content is treated like any other address.
    std::function<void(const std::string& address)> showFlash;
    // Told of each navigation let through, redirects included, when the engine starts it: its answer may be decided
    // about later, once the program has chosen something else.
    std::function<void(const std::string& address)> navigating;
};

// Registers the view's policies. Call once, when the view is made.
void DecidePagePolicies(wxWebView* view, PagePolicies policies);
