#pragma once

#include "platform/ui/window_layer.h"

// The program's three windows and their controls.

extern const WindowDefinition& MainWindow;
extern const WindowDefinition& PlaylistWindow;
extern const WindowDefinition& MobileVideoWindow;

extern const ControlRef PlayerBrowser;
extern const ControlRef PlaylistBox;
extern const ControlRef MobileBrowser;

// MainWindow's designed caption.
Text MainWindowCaption();

// The keys of both windows (besides Esc closing MainWindow, and F6 between the two), each a command that
// PlayerBrowser's player carries out:
// - F11: the player fills the screen, or leaves it; Esc leaves it too, without closing MainWindow;
// - Space, while the player does not have the focus: pauses the movie, or goes on;
// - N and P: the next and the previous episode of the playlist;
// - the keyboard's media keys: play or pause, stop (a pause), next and previous, even in the player;
// - Esc, as the next episode is announced after one that ended: stays on the episode that ended.

// The routines that PlaylistWindow's menu and list run. Searching and playing build on these windows, so the
// program binds them from above, once, before any window opens; each menu entry and event of the definitions names
// the command it runs.
struct WindowCommands
{
    Handler searchSeries = nullptr;          // 搜索 → 搜索电视剧
    Handler openMobileVideoWindow = nullptr; // 搜索 → 手机视频下载
    Handler openDonationPage = nullptr;      // 搜索 → 捐助作者
    Handler mainWindowOpened = nullptr;      // once MainWindow and PlaylistWindow are open and arranged
    Handler playbackChanged = nullptr;       // what PlayerBrowser's player shows, or the playlist offers, changed
};
void BindWindowCommands(const WindowCommands& commands);
