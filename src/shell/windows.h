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

// The routines that PlaylistWindow's menu and list run. Searching and playing build on these windows, so the
// program binds them from above, once, before any window opens; each menu entry and event of the definitions names
// the command it runs.
struct WindowCommands
{
    Handler searchSeries = nullptr;          // 搜索 → 搜索电视剧
    Handler openMobileVideoWindow = nullptr; // 搜索 → 手机视频下载
    Handler openDonationPage = nullptr;      // 搜索 → 捐助作者
    Handler playEpisode = nullptr;           // a double-click on an entry of PlaylistBox
};
void BindWindowCommands(const WindowCommands& commands);
