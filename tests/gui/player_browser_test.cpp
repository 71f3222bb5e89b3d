// What the browsers promise a user and refuse a hostile page: only http and https, the emulator's files for the
// program's own page alone, Back and Forward through the episodes played, and a word when the emulator is missing.

#include "common/code_page.h"
#include "e2e/raw_http_server.h"
#include "gui/program_actions.h"
#include "gui/program_process.h"
#include "platform/ui/window_layer_native.h"
#include "platform/web/flash_content.h"
#include "playback/mobile_video.h"
#include "sample_site.h"
#include "shell/playlist.h"
#include "shell/windows.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/webview.h>

namespace {

wxWebView* ViewOf(const ControlRef& browser)
{
    return static_cast<wxWebView*>(NativeControl(browser));
}

// What the page shown says of itself: its address, a space and its title.
std::string PageOf(const ControlRef& browser)
{
    wxString result;
    if (!ViewOf(browser)->RunScript("location.href + ' ' + document.title", &result))
        return "no answer";
    return result.utf8_string();
}

bool WaitForState(const std::string& address, const std::string& state, std::string& seen)
{
    return WaitUntil(
        [&] {
            seen = FlashState();
            return seen.rfind(address + " " + state + (state.find('|') == std::string::npos ? "|" : ""), 0) == 0 &&
                   PlayerUrl() == address;
        },
        std::chrono::seconds(60));
}

std::string MoviePath(int episode)
{
    char path[64];
    std::snprintf(path, sizeof path, "/player.php/sid/xiyoue%03d/v.swf", episode);
    return path;
}

long Occurrences(const std::vector<std::string>& log, const std::string& target)
{
    return std::count(log.begin(), log.end(), target);
}

std::string Html(const std::string& title, const std::string& script)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><p>" + title +
           "</p><script>" + script + "</script></body></html>";
}

// Pages of a site that try to reach the program's private scheme.
RawHttpServer HostileSite()
{
    return RawHttpServer([](int socket, const std::string& request) {
        std::string body;
        if (request.find(" /leave ") != std::string::npos) {
            body =
                Html("leave", "setTimeout(() => { location.href = 'series-player-asset://ruffle/ruffle.js'; }, 50);");
        } else if (request.find(" /fetch ") != std::string::npos) {
            body = Html("fetch", "fetch('series-player-asset://ruffle/ruffle.js')"
                                 ".then(r => r.text()).then(t => { document.title = 'read ' + t.length; },"
                                 " () => { document.title = 'refused'; });");
        } else {
            RawHttpServer::SendAll(socket, RawHttpServer::Response(404, ""));
            return;
        }
        RawHttpServer::SendAll(socket,
                               RawHttpServer::Response(200, body, "Content-Type: text/html; charset=utf-8\r\n"));
    });
}

// Right-clicks the middle of the player, as a user does on the playing movie, and presses the key of the entry of
// the browser's own menu that does action. False when no menu of the browser's showed, or none with that entry:
// the emulator's own menu, which the page may show instead, is not the browser's.
bool ChooseFromPlayersMenu(WebKitContextMenuAction action, const char* key)
{
    struct Menu
    {
        std::vector<WebKitContextMenuAction> actions;
        bool shown = false;
    } menu;
    auto* view = static_cast<WebKitWebView*>(PlayerView()->GetNativeBackend());
    const auto onMenu =
        +[](WebKitWebView*, WebKitContextMenu* items, GdkEvent*, WebKitHitTestResult*, gpointer data) -> gboolean {
        auto* menu = static_cast<Menu*>(data);
        for (GList* item = webkit_context_menu_get_items(items); item != nullptr; item = item->next) {
            menu->actions.push_back(
                webkit_context_menu_item_get_stock_action(static_cast<WebKitContextMenuItem*>(item->data)));
        }
        menu->shown = true;
        return FALSE; // the menu shows
    };
    const gulong handler = g_signal_connect(view, "context-menu", G_CALLBACK(onMenu), &menu);
    const wxRect area = PlayerView()->GetScreenRect();
    const bool clicked = Xdotool("mousemove --sync " + std::to_string(area.x + area.width / 2) + " " +
                                 std::to_string(area.y + area.height / 2) + " click 3");
    const bool shown = clicked && WaitUntil([&] { return menu.shown; }, std::chrono::seconds(10));
    g_signal_handler_disconnect(view, handler);
    if (!shown)
        return false;
    // The menu maps and grabs the keyboard.
    Pump(std::chrono::milliseconds(500));
    const bool offered = std::find(menu.actions.begin(), menu.actions.end(), action) != menu.actions.end();
    Xdotool(std::string("key ") + (offered ? key : "Escape"));
    return offered;
}

// A window manager that says so on the X display (EWMH).
bool WindowManagerRunning()
{
    return std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") == 0;
}

class PlayerBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override { REQUIRE_DISPLAY(); }
};

// A page that sends its window to the private scheme stays where it is, in either browser; a page's fetch of
// the emulator's files fails.
TEST_F(PlayerBrowserTest, PagesCannotReachTheEmulatorsPrivateScheme)
{
    const ProgramOutcome outcome = RunProgram([] {
        RawHttpServer site = HostileSite();
        struct Case
        {
            const ControlRef* browser;
            std::string path;
            std::string page; // the title the page has in the end
        };
        const std::vector<Case> cases = {
            {&PlayerBrowser, "/leave", "leave"},
            {&PlayerBrowser, "/fetch", "refused"},
            {&MobileBrowser, "/leave", "leave"},
            {&MobileBrowser, "/fetch", "refused"},
        };
        for (const Case& c : cases) {
            const std::string address = site.Address(c.path);
            auto check = [&] {
                BrowserNavigate(*c.browser, Text(address));
                EXPECT_TRUE(WaitUntil([&] { return PageOf(*c.browser).rfind(address + " ", 0) == 0; }))
                    << PageOf(*c.browser);
                // Time for the page's script to have done what it could.
                Pump(std::chrono::milliseconds(1500));
                EXPECT_EQ(PageOf(*c.browser), address + " " + c.page) << c.path;
                EXPECT_EQ(TextToUtf8(GetTextProperty(*c.browser, Property::Url)), address) << c.path;
            };
            if (c.browser == &MobileBrowser) {
                wxTheApp->CallAfter([&] {
                    check();
                    NativeWindow(MobileVideoWindow)->Close();
                });
                OpenMobileVideoWindow();
            } else {
                check();
            }
        }
    });
    EXPECT_EQ(outcome.exitCode, 0);
}

// Back and Forward of the player's menu, opened on the playing movie, play the episodes played before, the first one
// included, and the caption names the one shown.
TEST_F(PlayerBrowserTest, BackAndForwardPlayTheEpisodesAndTheCaptionFollows)
{
    const ProgramOutcome outcome = RunProgram([] {
        SampleSite site;
        ASSERT_TRUE(site.Start());
        const std::string origin = "http://" + site.Host();
        for (int episode = 1; episode <= 3; ++episode) {
            AppendToPlaylist(
                TextFromUtf8("西游记 第" + std::to_string(episode) + "集| |播放地址| |" + origin + MoviePath(episode)));
        }
        std::string seen;
        // The page's title names the player for screen readers: the episode shown, as the caption does.
        const auto pageTitle = [] { return PlayerView()->GetCurrentTitle().utf8_string(); };
        for (int episode = 1; episode <= 3; ++episode) {
            DoubleClickEntry(episode - 1);
            ASSERT_TRUE(WaitForState(origin + MoviePath(episode), "playing", seen)) << seen;
            EXPECT_EQ(pageTitle(), "西游记 第" + std::to_string(episode) + "集");
        }
        EXPECT_EQ(Caption(), "西游记 第3集");

        // The menu's entries, under the C locale: "_Back", "_Forward".
        ASSERT_TRUE(ChooseFromPlayersMenu(WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, "b"));
        EXPECT_TRUE(WaitForState(origin + MoviePath(2), "playing", seen)) << seen;
        EXPECT_TRUE(WaitUntil([] { return Caption() == "西游记 第2集"; })) << Caption();
        ASSERT_TRUE(ChooseFromPlayersMenu(WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, "b"));
        EXPECT_TRUE(WaitForState(origin + MoviePath(1), "playing", seen)) << seen;
        EXPECT_TRUE(WaitUntil([] { return Caption() == "西游记 第1集"; })) << Caption();
        EXPECT_EQ(pageTitle(), "西游记 第1集");
        EXPECT_EQ(Occurrences(site.RequestLog(), MoviePath(1)), 2);
        ASSERT_TRUE(ChooseFromPlayersMenu(WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, "f"));
        EXPECT_TRUE(WaitForState(origin + MoviePath(2), "playing", seen)) << seen;
        EXPECT_TRUE(WaitUntil([] { return Caption() == "西游记 第2集"; })) << Caption();
        EXPECT_EQ(Occurrences(site.RequestLog(), MoviePath(2)), 3);
    });
    EXPECT_EQ(outcome.exitCode, 0);
}

// A page's own fullscreen button fills the screen with the player, as F11 does: the playlist is out of sight and F6
// does not lead to it. Esc leaves, and the playlist docks again beside the main window, where it was.
// Fullscreen is the window manager's: the test runs under openbox and mutter (see CMakeLists.txt).
TEST_F(PlayerBrowserTest, APagesOwnFullscreenFillsTheScreenWithThePlayerAndEscBringsTheWindowsBack)
{
    if (!WindowManagerRunning())
        GTEST_SKIP() << "no window manager";
    const ProgramOutcome outcome = RunProgram([] {
        RawHttpServer site([](int socket, const std::string&) {
            const std::string body =
                "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>fullscreen</title></head><body "
                "style=\"margin:0\"><button style=\"width:100vw;height:100vh\" "
                "onclick=\"document.documentElement.requestFullscreen()\">全屏</button></body></html>";
            RawHttpServer::SendAll(socket,
                                   RawHttpServer::Response(200, body, "Content-Type: text/html; charset=utf-8\r\n"));
        });
        const std::string address = site.Address("/video");
        BrowserNavigate(PlayerBrowser, Text(address));
        ASSERT_TRUE(WaitUntil([&] { return PageOf(PlayerBrowser) == address + " fullscreen"; }))
            << PageOf(PlayerBrowser);
        wxFrame* main = NativeWindow(MainWindow);
        wxFrame* playlist = NativeWindow(PlaylistWindow);
        // Docked as the windows settle after the start (on a busy machine the playlist may still be a few pixels
        // short for a while): that is where it must come back.
        EXPECT_TRUE(WaitUntil([&] {
            return playlist->GetRect().y == main->GetRect().y && playlist->GetRect().height == main->GetRect().height;
        })) << "playlist "
            << playlist->GetRect().height << " high, main window " << main->GetRect().height;
        const wxRect mainBefore = main->GetRect();
        const wxRect playlistBefore = playlist->GetRect();
        const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());

        const wxRect area = PlayerView()->GetScreenRect();
        ASSERT_TRUE(Xdotool("mousemove --sync " + std::to_string(area.x + area.width / 2) + " " +
                            std::to_string(area.y + area.height / 2) + " click 1"));
        const auto player = [] { return PlayerView()->GetScreenRect(); };
        EXPECT_TRUE(WaitUntil([&] { return player() == screen && !playlist->IsShown(); }))
            << "player " << player().x << "," << player().y << " " << player().width << "x" << player().height
            << ", playlist shown " << playlist->IsShown();
        Xdotool("key F6");
        Pump(std::chrono::milliseconds(500));
        EXPECT_FALSE(playlist->IsShown());
        EXPECT_FALSE(playlist->IsActive());

        Xdotool("key Escape");
        EXPECT_TRUE(WaitUntil([&] { return main->GetRect() == mainBefore && playlist->IsShown(); }))
            << "main window " << main->GetRect().x << "," << main->GetRect().y << " " << main->GetRect().width << "x"
            << main->GetRect().height;
        EXPECT_TRUE(WaitUntil([&] { return playlist->GetRect() == playlistBefore; }))
            << "playlist " << playlist->GetRect().x << "," << playlist->GetRect().y << " " << playlist->GetRect().width
            << "x" << playlist->GetRect().height << ", before " << playlistBefore.x << "," << playlistBefore.y << " "
            << playlistBefore.width << "x" << playlistBefore.height;
        EXPECT_EQ(GetIntProperty(PlaylistWindow, Property::Left),
                  GetIntProperty(MainWindow, Property::Left) + GetIntProperty(MainWindow, Property::Width) + 6);
        // The page stays: read once it answers again, as a page leaving fullscreen may not for a moment.
        EXPECT_TRUE(WaitUntil([&] { return PageOf(PlayerBrowser) == address + " fullscreen"; }))
            << PageOf(PlayerBrowser);
    });
    EXPECT_EQ(outcome.exitCode, 0);
}

// An installation that lost the emulator's folder says so in the player, and once on stderr.
TEST_F(PlayerBrowserTest, AMissingEmulatorIsToldInThePlayerAndOnStderr)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("series-player-test-" + std::to_string(getpid()) + "-no-emulator");
    std::filesystem::create_directories(folder / "bin");
    const std::filesystem::path errors = folder / "stderr.txt";
    ProgramRun run;
    run.before = [folder, errors] {
        // An installation without share/series-player/ruffle beside its bin folder.
        LocateProgramForTests((folder / "bin" / "series-player").string());
        const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDERR_FILENO);
        close(file);
    };
    const ProgramOutcome outcome = RunProgram(
        [] {
            SampleSite site;
            ASSERT_TRUE(site.Start());
            const std::string address = "http://" + site.Host() + MoviePath(1);
            AppendToPlaylist(TextFromUtf8("西游记 第1集| |播放地址| |" + address));
            AppendToPlaylist(TextFromUtf8("西游记 第2集| |播放地址| |http://" + site.Host() + MoviePath(2)));
            std::string seen;
            DoubleClickEntry(0);
            EXPECT_TRUE(WaitForState(address, "failed|播放器组件没有加载，无法播放 Flash 影片。", seen)) << seen;
            DoubleClickEntry(1);
            EXPECT_TRUE(WaitForState("http://" + site.Host() + MoviePath(2),
                                     "failed|播放器组件没有加载，无法播放 Flash 影片。", seen))
                << seen;
        },
        run);
    EXPECT_EQ(outcome.exitCode, 0);
    std::ifstream file(errors);
    std::stringstream text;
    text << file.rdbuf();
    const std::string said = text.str();
    std::size_t times = 0;
    for (std::size_t at = said.find("Flash emulator"); at != std::string::npos;
         at = said.find("Flash emulator", at + 1))
        ++times;
    EXPECT_EQ(times, 1u) << said;
    std::filesystem::remove_all(folder);
}

} // namespace
