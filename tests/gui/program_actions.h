#pragma once

#include <string>

// What GUI scenarios do and read in the running program, as a user's actions would reach it.

class wxWebView;
struct WindowDefinition;

// MainWindow's caption and the address PlayerBrowser shows, as UTF-8.
std::string Caption();
std::string PlayerUrl();

// PlayerBrowser's web view.
wxWebView* PlayerView();

// The page's own address, a space and the emulator page's state as it shows it: "loading", "playing" or "failed",
// a "|" and the message shown; "no emulator page" after the address for any other page. The page's address, not
// the browser's: the browser names an address it was just asked for while the page before it is still shown.
std::string FlashState();

// The colour that the X server shows at the centre of PlayerBrowser, as 0xRRGGBB: what the user sees there.
unsigned PlayerCentreColour();

// Selects the entry and reports a double-click on it as the list does: the real binding runs PlayEpisode.
void DoubleClickEntry(int index);

// Chooses "搜索电视剧" in PlaylistWindow's menu as a click would; returns when the command has ended.
void ChooseSearchSeries();

// Asks the window to close as a window manager does (its close button, Alt+F4): WM_DELETE_WINDOW through the X
// server.
void RequestClose(const WindowDefinition& window);
