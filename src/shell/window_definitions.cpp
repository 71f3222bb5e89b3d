// The definitions of the windows that shell/windows.h names, with the routines bound to their events.
#include "build_configuration.h"
#include "common/code_page.h"
#include "common/site_configuration.h"
#include "shell/application_icon.h"
#include "shell/docking.h"
#include "shell/playlist.h"
#include "shell/program.h"
#include "shell/windows.h"

namespace {

// Declared ahead because each window's definition names the other, as next pane or as the home of
// a control, before that one is built; only addresses are taken.
extern const WindowDefinition mainWindow;
extern const WindowDefinition playlistWindow;

// Each window has one control.
constexpr int PlayerBrowserId = 1;
constexpr int PlaylistBoxId = 1;
constexpr int MobileBrowserId = 1;

// The created handler of the windows that need no work when they open.
void DoNothing() {}

// Empty until BindWindowCommands. The definitions are built before that, so they name commands
// through RunBoundCommand instead of copying the handlers.
WindowCommands boundCommands;

// What a menu entry or an event of the definitions runs: the command it names, once the program has bound it.
template <Handler WindowCommands::*command>
void RunBoundCommand()
{
    // Looked up at each event, so a command bound later is still run, and an unbound one does
    // nothing.
    if (Handler handler = boundCommands.*command)
        handler();
}

// The keys of the player in both windows; each adds Esc.
std::vector<KeyBinding> PlayerKeys()
{
    return {
        {BoundKey::F11, PlayerCommand::ToggleFullscreen, true},
        {BoundKey::Space, PlayerCommand::PlayPause, false},
        {BoundKey::N, PlayerCommand::Next, false},
        {BoundKey::P, PlayerCommand::Previous, false},
        {BoundKey::MediaPlayPause, PlayerCommand::PlayPause, true},
        {BoundKey::MediaStop, PlayerCommand::Stop, true},
        {BoundKey::MediaNext, PlayerCommand::Next, true},
        {BoundKey::MediaPrevious, PlayerCommand::Previous, true},
    };
}

void ArrangeAndAnnounce()
{
    // Arranging first means mainWindowOpened finds PlaylistWindow open and docked.
    ArrangeAtStart();
    RunBoundCommand<&WindowCommands::mainWindowOpened>();
}

std::vector<PngImage> ApplicationIcon()
{
    std::vector<PngImage> images;
    for (const IconImage& image : ApplicationIconImages())
        images.push_back(PngImage{image.png, image.length});
    return images;
}

MenuItemDefinition MenuEntry(const char* caption, int level, Handler chosen)
{
    // Level 0 heads a menu: here 搜索, with no handler, over the three level-1 entries after it.
    MenuItemDefinition item;
    item.caption = TextFromUtf8(caption);
    item.level = level;
    item.chosen = chosen;
    return item;
}

ControlDefinition Browser(int id, const char* accessibleName, Rect rect, bool silent, Text url)
{
    // Settings shared by PlayerBrowser and MobileBrowser; the two differ in rectangle, silence and
    // starting address.
    ControlDefinition control;
    control.id = id;
    control.kind = ControlKind::Browser;
    control.name = TextFromUtf8("超文本浏览框1");
    control.accessibleName = TextFromUtf8(accessibleName);
    control.rect = rect;
    control.browser.fontSize = 2;
    control.browser.offline = false;
    control.browser.silent = silent;
    control.browser.url = std::move(url);
    return control;
}

WindowDefinition MakeMainWindow()
{
    WindowDefinition window;
    window.caption = MainWindowCaption();
    window.width = 588;
    window.height = 473;
    window.frame = FrameKind::Resizable;
    window.systemMenu = true;
    window.minimizeButton = true;
    window.maximizeButton = true;
    window.start = StartPosition::Centred;
    window.onTaskbar = true;
    window.escCloses = true;
    // F6 moves to the pane named here; PlaylistWindow names this one back.
    window.nextPane = &playlistWindow;
    window.focusHint = TextFromUtf8("Tab 键进入播放器，F6 键转到播放列表，F10 键打开菜单，Esc 键退出程序");
    window.icon = ApplicationIcon();
    window.keys = PlayerKeys();
    window.keys.push_back({BoundKey::Escape, PlayerCommand::Escape, true});
    // The same reference as PlayerBrowser, so the keys of both windows act on the one player.
    window.player = ControlRef{&mainWindow, PlayerBrowserId};
    ControlDefinition player = Browser(PlayerBrowserId, "播放器", Rect{-2, -2, 485, 343}, true, Text());
    player.browser.playlist = ControlRef{&playlistWindow, PlaylistBoxId};
    player.playbackChanged = RunBoundCommand<&WindowCommands::playbackChanged>;
    window.controls.push_back(player);
    // Opens and docks PlaylistWindow, then runs mainWindowOpened.
    window.created = ArrangeAndAnnounce;
    window.positionChanged = FollowMainWindowMove;
    window.sizeChanged = FollowMainWindowResize;
    window.willBeDestroyed = EndOnMainWindowDestroyed;
    return window;
}

WindowDefinition MakePlaylistWindow()
{
    WindowDefinition window;
    window.caption = TextFromUtf8("播放列表");
    window.width = 321;
    window.height = 480;
    // Unlike MainWindow, it has a fixed frame, no system menu and no taskbar button, and Esc does
    // not close it.
    window.frame = FrameKind::Fixed;
    window.systemMenu = false;
    window.start = StartPosition::Centred;
    window.onTaskbar = false;
    window.escCloses = false;
    window.nextPane = &mainWindow;
    window.keys = PlayerKeys();
    window.keys.push_back({BoundKey::Escape, PlayerCommand::Escape, false});
    window.player = ControlRef{&mainWindow, PlayerBrowserId};

    ControlDefinition list;
    list.id = PlaylistBoxId;
    list.kind = ControlKind::ListBox;
    list.name = TextFromUtf8("列表框1");
    list.accessibleName = TextFromUtf8("播放列表");
    list.rect = Rect{-1, -1, 317, 432};
    list.doubleClicked = PlaySelectedRow;
    list.selectionChanged = RunBoundCommand<&WindowCommands::playbackChanged>; // what Next and Previous lead to
    window.controls.push_back(list);

    window.menu = {
        MenuEntry("搜索", 0, nullptr),
        MenuEntry("搜索电视剧", 1, RunBoundCommand<&WindowCommands::searchSeries>),
        MenuEntry("手机视频下载", 1, RunBoundCommand<&WindowCommands::openMobileVideoWindow>),
        MenuEntry("捐助作者", 1, RunBoundCommand<&WindowCommands::openDonationPage>),
    };
    // PlaylistWindow is opened and arranged by MainWindow's created handler, so nothing is left to
    // do here.
    window.created = DoNothing;
    window.positionChanged = RedockPlaylistWindow;
    // A resize fits PlaylistBox to MainWindow's height, not to this window's.
    window.sizeChanged = FitPlaylistBox;
    window.willBeDestroyed = EndOnPlaylistWindowDestroyed;
    return window;
}

WindowDefinition MakeMobileVideoWindow()
{
    WindowDefinition window;
    window.caption = TextFromUtf8("翎岫手机视频下载");
    window.width = 291;
    window.height = 511;
    window.frame = FrameKind::Fixed;
    window.systemMenu = true;
    window.start = StartPosition::Centred;
    window.onTaskbar = true;
    window.escCloses = true;
    window.controls.push_back(
        Browser(MobileBrowserId, "手机视频", Rect{0, 8, 280, 464}, false, BuiltInSiteConfiguration().mobileSiteHost));
    window.created = DoNothing;
    return window;
}

} // namespace

Text MainWindowCaption()
{
    // SERIES_PLAYER_VERSION from build_configuration.h is joined into the literal at compile time,
    // so it has to expand to a string literal.
    return TextFromUtf8("翎岫优酷网电视剧播放器 开源版   v" SERIES_PLAYER_VERSION " · series-player 开发组");
}

namespace {

// Built in this order at start-up; each stores only addresses of the others, so none needs another
// to be built first.
const WindowDefinition mainWindow = MakeMainWindow();
const WindowDefinition playlistWindow = MakePlaylistWindow();
const WindowDefinition mobileVideoWindow = MakeMobileVideoWindow();

} // namespace

const WindowDefinition& MainWindow = mainWindow;
const WindowDefinition& PlaylistWindow = playlistWindow;
const WindowDefinition& MobileVideoWindow = mobileVideoWindow;

// Each ControlRef pairs a window with its control id; PlayerBrowser equals the player reference
// that both windows carry.
const ControlRef PlayerBrowser{&MainWindow, PlayerBrowserId};
const ControlRef PlaylistBox{&PlaylistWindow, PlaylistBoxId};
const ControlRef MobileBrowser{&MobileVideoWindow, MobileBrowserId};

void BindWindowCommands(const WindowCommands& commands)
{
    // A copy is kept, so changing the caller's struct afterwards has no effect.
    boundCommands = commands;
}
