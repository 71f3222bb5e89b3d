#pragma once

#include <functional>

class wxWebView;

// Keeps a view's pages from showing dialogs of their own while silent() answers true: printing, choosing files,
// logging in, granting permissions and leaving a page go on without asking anyone, each with the answer that asks
// nothing of the user (no print, no file, no login, no permission, leave). silent() is asked each time, so the mode
// may change while the view lives. Downloads are refused by the page policies (page_policies.h).
void KeepPagesSilent(wxWebView* view, std::function<bool()> silent);
