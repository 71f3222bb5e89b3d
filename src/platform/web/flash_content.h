#pragma once

#include "platform/player/player.h"

#include <functional>
#include <string>

#include <wx/string.h>

class wxWebView;

// Flash content in the browser controls. No current browser engine plays .swf files, so a control shows them
// through a Flash-content emulator that runs in WebAssembly and is bundled with the program. The emulator's
// files are served from the "series-player-asset:" scheme under a name made for the run, to the program's own
// player page alone. The page takes the .swf address as its own and fetches each movie itself, from the movie's
// own origin, so that it can show the download's progress and say in words why a movie cannot be played.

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

// Sets up the view's web context once: page languages, and the emulator's files served to the player page.
void PrepareWebContext(wxWebView* view);

// The player page for load (see platform/player/player.h): load it with load.address as its base address.
wxString FlashPage(const PlayerPageLoad& load);

// Gives the player page that the view shows an order, with its arguments as JavaScript values:
// seriesPlayerFlash.order(token, what, arguments...). answered(Taken) when the page took it, answered(Busy) when it
// answered that its emulator is still starting a movie, answered(NotOurs) when the view shows another page;
// answered is called later, from the event loop, and not at all when the page never answers (a script of its own
// that never ends). Only the program's own player page can take an order: it answers with what only the program
// gave it.
void OrderPlayerPage(wxWebView* view, const std::string& what, const std::string& arguments,
                     std::function<void(PlayAnswer answer)> answered = nullptr);

// The name under which the player page finds the program's ear: window.webkit.messageHandlers[FlashNewsHandler].
inline constexpr const char* FlashNewsHandler = "seriesPlayerFlashNews";

// heard(words) for each report of the player page (the words after its token; see ParsePageReport). No other page
// can report: the page's words carry what only the program gave it. Once per view.
void ListenToFlashPages(wxWebView* view, std::function<void(const std::string& words)> heard);
