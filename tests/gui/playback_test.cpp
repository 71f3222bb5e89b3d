/*
 * End-to-end playback tests that run inside the program process through RunProgram. They append
 * playlist entries, double-click them, and check the caption, the player's address and the
 * requests logged by a local SampleSite or HostileServer. Helpers choose playlist menu commands as
 * the toolkit does, count logged requests and scan /proc for unreaped children. When a test needs
 * a different environment, it passes a ProgramRun whose before hook sets PATH or PULSE_SERVER in
 * the program process.
 */
#include "common/code_page.h"
#include "common/site_configuration.h"
#include "gui/program_actions.h"
#include "gui/program_process.h"
#include "gui/sound_server.h"
#include "hostile/hostile_server.h"
#include "pages.h"
#include "platform/ui/window_layer_native.h"
#include "playback/mobile_video.h"
#include "playback/play_episode.h"
#include "sample_site.h"
#include "shell/playlist.h"
#include "shell/windows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/webview.h>

namespace {

std::string Utf8(const Text& text)
{
    return TextToUtf8(text);
}

// Chooses a command of PlaylistWindow's menu as the toolkit does when the user clicks it.
void ChooseMenuCommand(const char* caption)
{
    // Uses the first menu of the playlist window's menu bar. FindItem matches the label text, so
    // the caption must equal the item's label exactly.
    wxMenu* menu = NativeWindow(PlaylistWindow)->GetMenuBar()->GetMenu(0);
    const int id = menu->FindItem(wxString::FromUTF8(caption));
    // When the label is missing, the ASSERT ends the function before SendEvent is reached.
    ASSERT_NE(id, wxNOT_FOUND);
    menu->SendEvent(id);
}

long Occurrences(const SampleSite& site, const std::string& target)
{
    const std::vector<std::string> log = site.RequestLog();
    // Counts exact matches, so a target such as "/a1" must equal the logged form of the request.
    return std::count(log.begin(), log.end(), target);
}

bool HasZombieChild()
{
    // Every /proc entry is tried; entries without a readable stat line, or without a ")", are
    // skipped.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        // The process name in parentheses may itself hold spaces or ")", so parsing starts two
        // characters after the last ")". Example: "123 (sh) Z 456 ..." leaves "Z 456 ...", which
        // gives state 'Z' and parent 456.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        char state = 0;
        long parent = 0;
        rest >> state >> parent;
        // Only a zombie whose parent is this process counts.
        if (state == 'Z' && parent == getpid())
            return true;
    }
    return false;
}

class PlaybackTest : public ::testing::Test
{
protected:
    void SetUp() override { REQUIRE_DISPLAY(); }
};

TEST_F(PlaybackTest, DoubleClickSetsCaptionAndNavigatesAsTheEntrySays)
{
    const ProgramOutcome outcome = RunProgram([] {
        SampleSite site;
        ASSERT_TRUE(site.Start());
        const std::string origin = "http://" + site.Host();
        const std::string label = "播放地址";
        // Entries are split on "| |". Entry 5 ends with an empty third field, and entry 6's third
        // field is a javascript: address.
        const std::vector<std::string> entries = {
            "\r\n",
            "第1集| |" + label + "| |" + origin + "/a1",
            "| |" + label + "| |" + origin + "/a2",
            "a| |b| |" + label + "| |" + origin + "/a3",
            "\r\nmore",
            "第5集| |" + label + "| |",
            "x| |" + label + "| |javascript:location.href='" + origin + "/taken'",
        };
        for (const std::string& entry : entries)
            AppendToPlaylist(TextFromUtf8(entry));

        struct Step
        {
            int index; // -1: no entry selected
            std::string caption;
            std::string navigatesTo; // empty: the page stays
        };
        // Taken before any step, so the first separator step can show that the caption is left as
        // it was.
        const std::string before = Caption();
        const std::vector<Step> steps = {
            {0, before, ""},      // a separator changes nothing
            {1, "第1集", "/a1"},  // title, label, address
            {0, "第1集", ""},     // separator again, after playing
            {2, "", "/a2"},       // empty title
            {5, "第5集", ""},     // two fields only: caption, no navigation
            {4, "\r\nmore", ""},  // not a separator: one field
            {-1, "\r\nmore", ""}, // nothing selected
            {6, "x", ""},         // a javascript: address is refused
            {1, "第1集", "/a1"},  // the entry already playing plays again
        };
        for (const Step& step : steps) {
            const std::string urlBefore = PlayerUrl();
            // Counted before each double-click, so a step passes only with exactly one new
            // request. In the last step the count for "/a1" must go from 1 to 2, which shows that
            // the playing entry is fetched again.
            const long requestsBefore = step.navigatesTo.empty() ? 0 : Occurrences(site, step.navigatesTo);
            DoubleClickEntry(step.index);
            EXPECT_EQ(Caption(), step.caption) << "entry " << step.index;
            if (step.navigatesTo.empty()) {
                // Checked at once with no wait, against the address held before the double-click.
                EXPECT_EQ(PlayerUrl(), urlBefore) << "entry " << step.index;
            } else {
                // Asked of the site, then shown.
                EXPECT_TRUE(WaitUntil([&] {
                    return Occurrences(site, step.navigatesTo) == requestsBefore + 1 &&
                           PlayerUrl() == origin + step.navigatesTo;
                })) << "entry "
                    << step.index;
            }
        }

        // A title holding "| |" moves the label into field 3: it is taken as a host name, not as a page.
        const long requests = site.RequestLog().size();
        DoubleClickEntry(3);
        EXPECT_EQ(Caption(), "a");
        // "http://" + "播放地址", as the browser spells the host name.
        EXPECT_TRUE(WaitUntil([] { return PlayerUrl() == "http://xn--ces6a050fuqa/"; })) << PlayerUrl();
        EXPECT_EQ(Occurrences(site, "/a3"), 0);
        // Comparing the size of the whole log with the total taken earlier shows that entry 3 sent
        // no request to the site at all.
        EXPECT_EQ(static_cast<long>(site.RequestLog().size()), requests);
    });
    EXPECT_EQ(outcome.exitCode, 0);
}

// The player address names Flash content: the bundled emulator plays it, fetching the movie from its own site.
TEST_F(PlaybackTest, PlayerAddressOfFlashContentPlaysInTheEmulator)
{
    const ProgramOutcome outcome = RunProgram([] {
        SampleSite site;
        ASSERT_TRUE(site.Start());
        const std::string movie = "/player.php/sid/hours1e024/v.swf";
        const std::string address = "http://" + site.Host() + movie;
        AppendToPlaylist(TextFromUtf8("西游记 第120集| |播放地址| |" + address));
        DoubleClickEntry(0);
        EXPECT_EQ(Caption(), "西游记 第120集");

        auto* view = static_cast<wxWebView*>(NativeControl(PlayerBrowser));
        // The script answers "no player", or the readyState, isPlaying, size and background colour
        // joined by spaces.
        const std::string probe = R"((function() {
            const player = document.querySelector("ruffle-player");
            if (!player) return "no player";
            const movie = player.ruffle();
            const m = movie.metadata;
            return [movie.readyState, movie.isPlaying, m ? m.width + "x" + m.height : "", m ? m.backgroundColor : ""].join(" ");
        })())";
        std::string state;
        const bool playing = WaitUntil(
            [&] {
                // A call that gives no answer leaves state at the last reply, so the failure
                // message shows what was last seen.
                if (const auto answer = RunScriptIn(*view, probe))
                    state = *answer;
                // A starts-with test: waiting ends once the reply begins with "2 true".
                return state.rfind("2 true", 0) == 0;
            },
            std::chrono::seconds(60));
        EXPECT_TRUE(playing) << state;
        char expected[64];
        // %06X writes the background as six upper-case hex digits, so the whole reply must match
        // this text exactly.
        std::snprintf(expected, sizeof expected, "2 true %ux%u #%06X", PlayerMovieWidth, PlayerMovieHeight,
                      PlayerMovieBackground);
        EXPECT_EQ(state, expected);
        // One request proves the emulator fetched the movie from the site once and did not reload
        // it.
        EXPECT_EQ(Occurrences(site, movie), 1);
        EXPECT_EQ(PlayerUrl(), address);
    });
    EXPECT_EQ(outcome.exitCode, 0);
}

TEST_F(PlaybackTest, MobileVideoWindowIsModalOverMainWindowOnly)
{
    const ProgramOutcome outcome = RunProgram([] {
        // The mobile browser's address is later checked only to start with this prefix (rfind at
        // 0).
        const std::string designed = "http://" + Utf8(BuiltInSiteConfiguration().mobileSiteHost);
        AppendToPlaylist(TextFromUtf8("第1集| |播放地址| |"));
        // Static, so the queued lambda, which captures only designed, can set them. checkedInside
        // shows the lambda ran before the command below returned.
        static wxFrame* firstFrame = nullptr;
        static bool checkedInside = false;
        // Queued to run while the menu command below has not yet returned. Pressing Escape at its
        // end closes the window and lets that command return.
        wxTheApp->CallAfter([designed] {
            firstFrame = NativeWindow(MobileVideoWindow);
            ASSERT_NE(firstFrame, nullptr);
            EXPECT_TRUE(GetProperty(MainWindow, Property::Disable) == PropertyValue(true));
            EXPECT_FALSE(NativeWindow(MainWindow)->IsEnabled());
            EXPECT_TRUE(NativeWindow(PlaylistWindow)->IsEnabled());
            EXPECT_EQ(Utf8(GetTextProperty(MobileBrowser, Property::Url)).rfind(designed, 0), 0u);
            // The playlist still plays while the window is open.
            DoubleClickEntry(0);
            EXPECT_EQ(Caption(), "第1集");
            // Choosing the command again returns at once, with the same window.
            ChooseMenuCommand("手机视频下载");
            EXPECT_EQ(NativeWindow(MobileVideoWindow), firstFrame);
            // Moving the mobile browser away lets the second opening show that the window is
            // rebuilt at its designed address.
            BrowserNavigate(MobileBrowser, Text("http://127.0.0.1:9/elsewhere"));
            // XWindowOf must be nonzero before xdotool can focus the window by its id.
            ASSERT_TRUE(WaitUntil([] { return XWindowOf(MobileVideoWindow) != 0; }));
            checkedInside = true;
            EXPECT_TRUE(Xdotool("windowfocus --sync " + std::to_string(XWindowOf(MobileVideoWindow))));
            EXPECT_TRUE(Xdotool("key Escape"));
        });
        ChooseMenuCommand("手机视频下载");
        // Esc closed it: the command has returned and the program goes on.
        EXPECT_TRUE(checkedInside);
        EXPECT_FALSE(IsWindowOpen(MobileVideoWindow));
        EXPECT_TRUE(NativeWindow(MainWindow)->IsEnabled());
        EXPECT_TRUE(IsWindowOpen(PlaylistWindow));

        // Opened again, it is built anew at its designed address.
        wxTheApp->CallAfter([designed] {
            EXPECT_EQ(Utf8(GetTextProperty(MobileBrowser, Property::Url)).rfind(designed, 0), 0u);
            NativeWindow(MobileVideoWindow)->Close(); // the close button
        });
        // Returns only after the queued lambda has closed the window, so the checks after it see
        // the window gone.
        OpenMobileVideoWindow();
        EXPECT_FALSE(IsWindowOpen(MobileVideoWindow));
        EXPECT_TRUE(NativeWindow(MainWindow)->IsEnabled());
    });
    EXPECT_EQ(outcome.exitCode, 0);
}

TEST_F(PlaybackTest, DonationCommandHandsTheAddressToXdgOpenAndReturns)
{
    char folderTemplate[] = "/tmp/series-player-xdg-XXXXXX";
    // mkdtemp replaces the XXXXXX in place and creates the folder.
    const std::string folder = mkdtemp(folderTemplate);
    const std::string record = folder + "/argument";
    const std::string release = folder + "/release";
    {
        // Records its argument, then stays until the test is over, as a browser would.
        std::ofstream script(folder + "/xdg-open");
        // Writing to a .part file and then renaming it means the record never appears
        // half-written. The loop keeps the script running until the release file exists or the
        // folder is removed.
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << record << ".part' && mv '" << record << ".part' '" << record
               << "'\nwhile [ ! -e '" << release << "' ] && [ -d '" << folder << "' ]; do sleep 0.1; done\n";
    }
    // Sets mode 0700 so the script can be executed.
    std::filesystem::permissions(folder + "/xdg-open", std::filesystem::perms::owner_all);

    ProgramRun run;
    // Runs in the program process and puts the folder first on PATH, so this xdg-open is the one
    // found.
    run.before = [folder] { setenv("PATH", (folder + ":" + std::getenv("PATH")).c_str(), 1); };
    const ProgramOutcome outcome = RunProgram(
        [record] {
            ChooseMenuCommand("捐助作者");
            ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(record); }));
            std::ifstream recorded(record);
            const std::string argument((std::istreambuf_iterator<char>(recorded)), std::istreambuf_iterator<char>());
            EXPECT_EQ(argument, Utf8(BuiltInSiteConfiguration().donationAddress));
            // The script is still running here, so this checks that no exited child is left
            // unreaped while the command has returned.
            EXPECT_FALSE(HasZombieChild());
            EXPECT_TRUE(IsWindowOpen(MainWindow));
        },
        run);
    // Lets the script's loop end; removing the folder afterwards would also end it.
    std::ofstream(release).put('\n');
    EXPECT_EQ(outcome.exitCode, 0);
    std::filesystem::remove_all(folder);
}

// A 16-bit mono WAV file of a tone as loud as the format allows, a second long.
std::string ToneFile()
{
    // One second of mono samples at 22050 per second.
    constexpr std::uint32_t Rate = 22050;
    std::string samples;
    for (std::uint32_t i = 0; i < Rate; ++i) {
        const auto sample =
            static_cast<std::int16_t>(std::lround(30000 * std::sin(2 * std::numbers::pi * 440 * i / Rate)));
        // Low byte first (little-endian); for example -1 gives 0xFF, 0xFF.
        samples += static_cast<char>(sample & 0xFF);
        samples += static_cast<char>((sample >> 8) & 0xFF);
    }
    // Writes value little-endian in the given number of bytes.
    const auto put = [](std::string& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    std::string file = "RIFF";
    // The RIFF size counts everything after this field: 36 header bytes plus 44100 data bytes, so
    // 44136.
    put(file, 36 + samples.size(), 4);
    file += "WAVEfmt ";
    put(file, 16, 4);
    put(file, 1, 2); // PCM
    put(file, 1, 2); // mono
    put(file, Rate, 4);
    // Byte rate is 22050 × 2 bytes per mono 16-bit sample, 44100. Block align 2 and 16 bits
    // follow.
    put(file, Rate * 2, 4);
    put(file, 2, 2);
    put(file, 16, 2);
    file += "data";
    put(file, samples.size(), 4);
    return file + samples;
}

// The page that the user chooses may play sound from its start, even as the first of the run; a page that it leads
// to without the user's hand may not.
TEST_F(PlaybackTest, OnlyThePageChosenPlaysSoundFromItsStart)
{
    struct Case
    {
        const char* chosen;
        const char* shown; // where the page has gone by itself when it is listened to
        bool heard;
    };
    // In the first case the chosen page autoplays and must be heard. In the second, the chosen
    // page moves itself to /tone.html?reached after 200 ms, and that page must stay silent.
    for (const Case c : {Case{"/tone.html", "/tone.html", true}, Case{"/leaves.html", "/tone.html?reached", false}}) {
        // Each case gets a new sound server, and the before hook points the program's PULSE_SERVER
        // at it.
        SoundServer sound;
        ASSERT_TRUE(sound.Running()) << "pulseaudio did not start";
        ProgramRun run;
        run.before = [&sound] { setenv("PULSE_SERVER", sound.Address().c_str(), 1); };
        const ProgramOutcome outcome = RunProgram(
            [&sound, c] {
                HostileServer server;
                const std::string html = "Content-Type: text/html; charset=utf-8\r\n";
                // Registers a route that sends the prepared response as is. The response is
                // captured by value so it outlives serve.
                const auto serve = [&server](const std::string& target, std::string response) {
                    server.Route(target, [&server, response](int socket, const std::string&) {
                        server.SendAll(socket, response);
                    });
                };
                serve("/tone.wav", HostileServer::Response(200, ToneFile(), "Content-Type: audio/wav\r\n"));
                const std::string tone = "<title>tone</title><audio src=\"/tone.wav\" autoplay loop></audio>";
                serve("/tone.html", HostileServer::Response(200, tone, html));
                // Serving the same page under a separate target lets PlayerUrl show that the
                // second case arrived there by script.
                serve("/tone.html?reached", HostileServer::Response(200, tone, html));
                serve("/leaves.html",
                      HostileServer::Response(
                          200, "<script>setTimeout(() => location.href = '/tone.html?reached', 200)</script>", html));
                AppendToPlaylist(TextFromUtf8("第1集| |播放地址| |" + server.Address(c.chosen)));
                DoubleClickEntry(0);
                // Waits for both the expected address and for loading to finish before listening.
                ASSERT_TRUE(WaitUntil([&] {
                    return PlayerUrl() == server.Address(c.shown) && !PlayerView()->IsBusy();
                })) << PlayerUrl();
                // Leaves half a second for autoplay to start before listening for two seconds.
                Pump(std::chrono::milliseconds(500));
                ExpectHeard(sound, std::chrono::seconds(2), c.heard);
            },
            run);
        EXPECT_EQ(outcome.exitCode, 0) << c.chosen;
    }
}

} // namespace
