#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// What GUI scenarios do and read in the running program, as a user's actions would reach it.

class wxWebView;
class wxWindow;
struct WindowDefinition;

// MainWindow's caption and the address PlayerBrowser shows, as UTF-8.
std::string Caption();
std::string PlayerUrl();

// PlayerBrowser's web view.
wxWebView* PlayerView();

// Runs a script in a web view and gives its result as text, handling events meanwhile; nothing when the script
// failed or the page did not answer within the limit. A page whose web process was ended, or that was replaced,
// may never answer: a script run that waits for the answer without a limit would hold the test for good.
std::optional<std::string> RunScriptIn(wxWebView& view, const std::string& script,
                                       std::chrono::milliseconds limit = std::chrono::seconds(10));

// The page's own address, a space and the player page's state as it shows it (one of the PlayerState names:
// "ready-ahead", "loading", "starting", "playing", "failed"), a "|" and the message shown; "no player page" after
// the address for any other page. The page's address, not
// the browser's: the browser names an address it was just asked for while the page before it is still shown.
std::string FlashState();

// The colour that the X server shows at the centre of PlayerBrowser, as 0xRRGGBB: what the user sees there.
unsigned PlayerCentreColour();

// What the X server shows of PlayerBrowser, on the screen, as 0xRRGGBB a pixel, row after row.
std::vector<unsigned> PlayerScreenPixels();

// The web processes that the program started, as the engine names them.
std::vector<int> WebProcesses();

// Selects the entry and reports a double-click on it as the list does: the real binding plays the row.
void DoubleClickEntry(int index);

// Chooses "搜索电视剧" in PlaylistWindow's menu as a click would; returns when the command has ended.
void ChooseSearchSeries();

// Clicks the middle of a control on the display as the user does: the pointer comes onto it from its left edge,
// then the button goes down and up. A control that appeared under a pointer already there has not seen the
// pointer come in, and a button then takes no click. False when xdotool could not do it.
bool ClickOnDisplay(const wxWindow& control);

// Asks the window to close as a window manager does (its close button, Alt+F4): WM_DELETE_WINDOW through the X
// server.
void RequestClose(const WindowDefinition& window);
