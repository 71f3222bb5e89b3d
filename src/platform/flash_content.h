#pragma once

#include <functional>
#include <string>

#include <wx/string.h>

class wxWebView;

// Flash content in the browser controls. No current browser engine plays .swf files, so a control shows them
// through a Flash-content emulator that runs in WebAssembly and is bundled with the program. The emulator's
// files are served to the page from the "series-player-asset:" scheme; the page itself takes the .swf address
// as its own, so that the emulator fetches the movie from the movie's own origin.

inline constexpr const char* FlashAssetScheme = "series-player-asset";

// The folder holding the emulator's files; empty when it is not there, as in a build without Flash support.
std::string FlashEmulatorDirectory();

// Sets up the view's web context once: page languages, and the emulator's files served to every page.
void PrepareWebContext(wxWebView* view);

// The page that plays the movie at its own address: load it with the .swf address as its base address.
wxString FlashPage();

// Calls show(address) when the main frame is about to receive Flash content (by its content type) from an
// address whose name does not say so; the content is not loaded as a download.
void WatchForFlashContent(wxWebView* view, std::function<void(const wxString& address)> show);
