#pragma once

#include <functional>
#include <string>

#include <wx/string.h>

class wxWebView;

// Flash content in the browser controls. No current browser engine plays .swf files, so a control shows them
// through a Flash-content emulator that runs in WebAssembly and is bundled with the program. The emulator's
// files are served from the "series-player-asset:" scheme under a name made for the run, to the program's own
// emulator page alone; the page itself takes the .swf address as its own, so that the emulator fetches the movie
// from the movie's own origin.

inline constexpr const char* FlashAssetScheme = "series-player-asset";

// The folder holding the emulator's files; empty when it is not there, as in a build without Flash support.
std::string FlashEmulatorDirectory();

// Whether the program was built to show Flash content through the emulator, found or not.
bool FlashSupportBuilt();

// For tests, before anything looks for the emulator: the program's file is taken to be at path, and the emulator
// is looked for beside it as it would be for the program installed there.
void LocateProgramForTests(std::string path);

// How many times a page was served one of the emulator's WebAssembly modules since the program started.
int FlashModulesServed();

// Sets up the view's web context once: page languages, and the emulator's files served to the emulator page.
void PrepareWebContext(wxWebView* view);

// The page that plays the movie at its own address: load it with the .swf address as its base address. title
// names what is shown, for the page's title and screen readers.
wxString FlashPage(const std::string& title);

// The same page made ready ahead of the first movie, at any address of the movies' site: it starts the emulator out
// of sight and shows nothing, as an empty view does, until the first movie is handed over to it.
wxString FlashPageReadyAhead();

// Tells the emulator page that the view shows, if it does, that the view is about to go to another address: its
// movie stops and is covered until that address's page or movie arrives.
void TellFlashPageOfLeaving(wxWebView* view);

// Hands the movie at address, with the title that names it, to the emulator page that the view shows, if it does
// and the movie is of the page's own site; done(true) when the page took it, done(false) when the view shows
// another page, or one that did not answer within a few seconds (its web process, stuck in a script, is ended).
// Only the program's own emulator page can take a movie: it answers with what only the program gave it. done is
// called later, from the event loop.
void HandOverFlash(wxWebView* view, const std::string& address, const std::string& title,
                   std::function<void(bool taken)> done);

// What the program's emulator page tells the program of its emulator: that it has begun to start a movie, and that
// the movie's first frame, or the reason why it cannot be played, is on screen. No other page can say it: the
// page's words carry what only the program gave it.
enum class FlashNews
{
    None,
    Starting,
    Settled
};

// The name under which the emulator page finds the program's ear: window.webkit.messageHandlers[FlashNewsHandler].
inline constexpr const char* FlashNewsHandler = "seriesPlayerFlashNews";

// heard(news) for each piece of news from an emulator page of the view. Once per view.
void ListenToFlashPages(wxWebView* view, std::function<void(FlashNews news)> heard);

// Ends the view's web process, whatever its page is busy with, and calls then() once the engine has seen it end:
// the next page loads in a fresh process.
void EndWebProcess(wxWebView* view, std::function<void()> then);
