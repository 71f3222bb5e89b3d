// The real program, searching through its menu and input box against a web server that misbehaves, then
// playing entries whose titles were made to move a script or a file address into the player's place.

#include "common/code_page.h"
#include "common/site_configuration.h"
#include "gui/program_actions.h"
#include "gui/program_process.h"
#include "hostile/hostile_server.h"
#include "hostile/memory_bound.h"
#include "pages.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/window_layer.h"
#include "platform/ui/window_layer_native.h"
#include "platform/window_model/list_row.h"
#include "search/search_command.h"
#include "search/series_search.h"
#include "shell/playlist.h"
#include "shell/windows.h"
#include "support/site_pages.h"
#include "swf_movie.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/webview.h>
#include <zlib.h>

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace {

constexpr const char* VideoSiteHost = "v.hostile.test";

// Confirms the input box with the term once it shows, as the user would: the text in its field, a click on
// its confirm button.
class ConfirmInputBox : public wxTimer
{
public:
    explicit ConfirmInputBox(std::string term) : term_(std::move(term)) { StartOnce(20); }

    void Notify() override
    {
        auto* box = dynamic_cast<wxDialog*>(wxWindow::FindWindowByName(InputBoxName));
        if (box == nullptr || !box->IsModal() || !box->IsShown()) {
            if (++attempts_ > 500) {
                ADD_FAILURE() << "the input box did not show";
                EndScenario();
            }
            StartOnce(20);
            return;
        }
        for (wxWindow* child : box->GetChildren()) {
            if (auto* field = dynamic_cast<wxTextCtrl*>(child))
                field->SetValue(wxString::FromUTF8(term_));
        }
        // The toolkit places the box on the display a moment after it reports it shown.
        Pump(300ms);
        if (!ClickOnDisplay(*box->FindWindow(wxID_OK))) {
            ADD_FAILURE() << "cannot click the confirm button";
            EndScenario();
        }
        // A click the box did not take would hold the test until its time limit.
        if (!WaitUntil([box] { return !box->IsModal(); })) {
            ADD_FAILURE() << "the input box is still open 10 s after a click on its confirm button";
            EndScenario();
        }
        delete this;
    }

private:
    std::string term_;
    int attempts_ = 0;
};

// The sites for a search on the server, which now serves the normal series (one show of two episodes) for
// "normal".
SiteConfiguration SearchOn(HostileServer& server)
{
    SiteConfiguration sites;
    sites.searchSiteHost = Text(server.Host());
    sites.videoSiteHost = Text(VideoSiteHost);
    sites.playerHost = Text(server.Host());
    server.Page("/search_video/q_normal", SearchPageListing({server.Address("/show/normal")}));
    server.Page("/show/normal", ShowPageLinkingTo(server.Address("/detail/normal")));
    server.Page("/detail/normal", DetailPageListing(VideoSiteHost, {{"n1", "第1集"}, {"n2", "第2集"}}));
    return sites;
}

// Chooses 搜索 → 搜索电视剧 and confirms the term; returns when the command has ended.
void SearchThroughTheMenu(const std::string& term)
{
    new ConfirmInputBox(term);
    ChooseSearchSeries();
}

TEST(HostileGui, SearchesEndBoundedAndHostileTitlesNeverNavigateOffTheWeb)
{
    REQUIRE_DISPLAY();
    ProgramRun run;
    // Most of it goes to the toolkit, which measures every row of a list filled with the most entries: half a
    // minute for 100 000 rows on a slow machine, a minute for the most; the sanitizers slow the filling too.
    run.limit = std::chrono::seconds(270) * TimeBoundFactor;
    const ProgramOutcome outcome = RunProgram(
        [] {
            HostileServer server;
            const SiteConfiguration sites = SearchOn(server);
            UseSearchSitesForTests(&sites);
            const std::string player = server.Address("/player.php/sid/");
            server.Route("/search_video/q_gigabyte", [&server](int socket, const std::string&) {
                server.StreamBody(socket, SearchPageListing({server.Address("/show/normal")}), "a",
                                  std::size_t{1} << 30);
            });
            server.Page("/search_video/q_longline",
                        std::string(10 << 20, 'x') + ShowLinkLine(server.Address("/show/long")));
            server.Page("/show/long", ShowPageLinkingTo(server.Address("/detail/long")));
            server.Page("/detail/long", EpisodeLine(VideoSiteHost, "long1", std::string(1 << 20, 'T')));
            {
                std::vector<std::pair<std::string, std::string>> episodes;
                for (int i = 1; i <= 100'000; ++i)
                    episodes.emplace_back("e" + std::to_string(i), "第" + std::to_string(i) + "集");
                server.Page("/search_video/q_episodes", SearchPageListing({server.Address("/show/many")}));
                server.Page("/search_video/q_millions",
                            SearchPageListing(std::vector<std::string>(20, server.Address("/show/many"))));
                server.Page("/show/many", ShowPageLinkingTo(server.Address("/detail/many")));
                server.Page("/detail/many", DetailPageListing(VideoSiteHost, episodes));
            }
            // Titles holding "| |" put their own text where the player address belongs.
            const std::vector<std::string> hostileTitles = {
                "a| |b| |javascript:location.href='" + server.Address("/taken/1") + "'",
                "a| |b| |JavaScript:fetch('" + server.Address("/taken/2") + "')",
                "a| |b| |file:///etc/hostname",
                "a| |b| |\tjavascript:location.href='" + server.Address("/taken/3") + "'",
                "a| |b| | javascript:location.href='" + server.Address("/taken/4") + "'",
                "a| |javascript:location.href='" + server.Address("/taken/5") + "'",
            };
            {
                std::vector<std::pair<std::string, std::string>> episodes;
                for (std::size_t i = 0; i < hostileTitles.size(); ++i)
                    episodes.emplace_back("h" + std::to_string(i), hostileTitles[i]);
                server.Page("/search_video/q_titles", SearchPageListing({server.Address("/show/titles")}));
                server.Page("/show/titles", ShowPageLinkingTo(server.Address("/detail/titles")));
                server.Page("/detail/titles", DetailPageListing(VideoSiteHost, episodes));
            }

            struct Search
            {
                std::string term;
                int entries;
                std::string firstEntryStarts;
                long maxGrowthMiB;
            };
            const std::vector<Search> searches = {
                {"gigabyte", 3, "第1集| |播放地址| |" + player + "n1/v.swf", 512},
                {"longline", 2, "TTTT", 256},
                {"episodes", 100'001, "第1集| |播放地址| |" + player + "e1/v.swf", 256},
                {"millions", MaxPlaylistEntries, "第1集| |播放地址| |" + player + "e1/v.swf", 256},
                {"titles", 7, hostileTitles[0], 128},
                {"normal", 3, "第1集| |播放地址| |" + player + "n1/v.swf", 128},
            };
            for (const Search& search : searches) {
                SCOPED_TRACE(search.term);
                const std::string pageBefore = PlayerUrl();
                std::ofstream("/proc/self/clear_refs") << "5";
                const long residentBefore = StatusKiB("VmRSS:");
                const auto start = std::chrono::steady_clock::now();
                SearchThroughTheMenu(search.term);
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                std::printf("%-10s search %.2f s, peak growth %ld KiB\n", search.term.c_str(), took.count(),
                            StatusKiB("VmHWM:") - residentBefore);
                EXPECT_LT(took, 30s * TimeBoundFactor); // bounded: a search of the most entries ends
                EXPECT_LT(StatusKiB("VmHWM:") - residentBefore, search.maxGrowthMiB * 1024 * MemoryBoundFactor);
                ASSERT_EQ(ListBoxCount(PlaylistBox), search.entries);
                EXPECT_THAT(TextToUtf8(ListBoxEntry(PlaylistBox, 0)), StartsWith(search.firstEntryStarts));
                EXPECT_EQ(TextToUtf8(ListBoxEntry(PlaylistBox, search.entries - 1)), "\r\n");
                // A search fetches; it never points the browser anywhere.
                EXPECT_EQ(PlayerUrl(), pageBefore);
                // The windows still answer: a round of events is handled promptly.
                bool answered = false;
                wxTheApp->CallAfter([&answered] { answered = true; });
                EXPECT_TRUE(WaitUntil([&] { return answered; }, 10s));

                if (search.term == "longline") {
                    // A title of 1 MB becomes the caption; the player address is local.
                    DoubleClickEntry(0);
                    EXPECT_EQ(Caption().size(), std::size_t{1} << 20);
                    // Until the player's page has it: the browser names an address it is asked for at once, and
                    // a page busy with its emulator's start decides on the navigation only when that is done.
                    EXPECT_TRUE(WaitUntil([&] { return FlashState().rfind(player + "long1/v.swf ", 0) == 0; }, 20s))
                        << FlashState();
                    EXPECT_EQ(PlayerUrl(), player + "long1/v.swf");
                }
                if (search.term == "titles") {
                    for (int i = 0; i < static_cast<int>(hostileTitles.size()); ++i) {
                        const std::string urlBefore = PlayerUrl();
                        DoubleClickEntry(i);
                        EXPECT_EQ(Caption(), "a") << i;
                        Pump(500ms);
                        const std::string url = PlayerUrl();
                        EXPECT_THAT(url, Not(StartsWith("javascript:"))) << i;
                        EXPECT_THAT(url, Not(StartsWith("file:"))) << i;
                        if (i < 3) {
                            EXPECT_EQ(url, urlBefore) << i; // refused: the page stays
                        }
                    }
                    Pump(1s);
                    for (const std::string& target : server.Targets())
                        EXPECT_THAT(target, Not(HasSubstr("/taken/")));
                }
            }
            // The browser still plays: the last entry played is asked of the server and shown.
            DoubleClickEntry(1);
            EXPECT_EQ(Caption(), "第2集");
            EXPECT_TRUE(WaitUntil([&] { return PlayerUrl() == player + "n2/v.swf"; }, 20s)) << PlayerUrl();
            EXPECT_TRUE(WaitUntil([&] { return server.Count("/player.php/sid/n2/v.swf") >= 1; }, 20s));
            server.Stop();
        },
        run);
    EXPECT_TRUE(outcome.exited) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.exitCode, 0);
}

} // namespace

namespace {

// The windows that the X server shows, by id, whoever made them: the engine's own dialogs are no wx windows.
std::set<std::string> VisibleWindows()
{
    std::set<std::string> ids;
    FILE* list = popen("xdotool search --onlyvisible --name . 2>/dev/null", "r");
    if (list == nullptr)
        return ids;
    char line[64];
    while (std::fgets(line, sizeof line, list) != nullptr)
        ids.insert(line);
    pclose(list);
    return ids;
}

// Fails the scenario as soon as a window shows that was not there: also from inside the loop of a modal dialog,
// which would otherwise hold the scenario until its time runs out.
class NoNewWindows : public wxTimer
{
public:
    explicit NoNewWindows(std::string what) : what_(std::move(what)), before_(VisibleWindows()) { Start(100); }

    void Notify() override
    {
        for (const std::string& id : VisibleWindows()) {
            if (before_.count(id) == 0) {
                ADD_FAILURE() << what_ << " opened a window";
                EndScenario();
            }
        }
    }

private:
    std::string what_;
    std::set<std::string> before_;
};

bool FileUnder(const std::filesystem::path& folder, const std::string& name)
{
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().filename().string().find(name) != std::string::npos)
            return true;
    }
    return false;
}

// Sums a /proc/<pid>/status figure in KiB over the processes.
long StatusKiBOf(const std::vector<int>& pids, const std::string& field)
{
    long sum = 0;
    for (const int pid : pids) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind(field, 0) == 0)
                sum += std::strtol(line.c_str() + field.size(), nullptr, 10);
        }
    }
    return sum;
}

std::string PageTitle()
{
    return PlayerView()->GetCurrentTitle().utf8_string();
}

TEST(HostileGui, PagesInTheSilentPlayerOpenNoDialogsAndDownloadNothing)
{
    REQUIRE_DISPLAY();
    char home[] = "/tmp/series-player-home-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    ProgramRun run;
    run.limit = std::chrono::seconds(180);
    // A download that got through lands in the home folder, as no download folder is set there.
    run.before = [&home] {
        setenv("HOME", home, 1);
        unsetenv("XDG_CONFIG_HOME");
    };
    const ProgramOutcome outcome = RunProgram(
        [&home] {
            HostileServer server;
            const std::string html = "Content-Type: text/html; charset=utf-8\r\n";
            server.Route("/print", [&server, html](int socket, const std::string&) {
                server.SendAll(socket,
                               HostileServer::Response(
                                   200, "<title>print</title><script>setTimeout(() => window.print())</script>", html));
            });
            server.Route("/file", [&server, html](int socket, const std::string&) {
                server.SendAll(socket, HostileServer::Response(200, "<title>file</title><input type=file id=f>", html));
            });
            server.Route("/login", [&server, html](int socket, const std::string&) {
                server.SendAll(socket, HostileServer::Response(401, "<title>refused</title>",
                                                               html + "WWW-Authenticate: Basic realm=\"series\"\r\n"));
            });
            server.Route("/where", [&server, html](int socket, const std::string&) {
                server.SendAll(socket, HostileServer::Response(200, R"(<script>
                        navigator.geolocation.getCurrentPosition(() => document.title = "located",
                                                                 e => document.title = "refused " + e.code);
                    </script>)",
                                                               html));
            });
            server.Route("/download", [&server](int socket, const std::string&) {
                server.SendAll(socket, HostileServer::Response(
                                           200, std::string(1 << 20, 'x'),
                                           "Content-Type: application/octet-stream\r\n"
                                           "Content-Disposition: attachment; filename=\"hostile-episode.bin\"\r\n"));
            });
            server.Route("/huge/v.swf", [&server](int socket, const std::string&) {
                server.StreamBody(socket, "FWS\x0a", "x", std::size_t{500} << 20);
            });

            struct Case
            {
                std::string path;
                std::string script;         // run in the page once it has loaded
                std::function<bool()> ends; // the page has got its answer
            };
            const std::vector<Case> cases = {
                {"/print", "", [] { return PageTitle() == "print"; }},
                {"/file", "document.getElementById('f').click()", [] { return PageTitle() == "file"; }},
                // Without an answer to its login prompt the page never ends loading.
                {"/login", "", [&server] { return server.Count("/login") >= 1 && !PlayerView()->IsBusy(); }},
                {"/where", "", [] { return PageTitle() == "refused 1"; }},
                {"/download", "", [&server] { return server.Count("/download") >= 1 && !PlayerView()->IsBusy(); }},
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(c.path);
                Pump(500ms);
                auto* watch = new NoNewWindows(c.path);
                ClearPlaylist();
                AppendToPlaylist(TextFromUtf8("第1集| |播放地址| |" + server.Address(c.path)));
                DoubleClickEntry(0);
                EXPECT_TRUE(
                    WaitUntil([&] { return PlayerUrl() == server.Address(c.path) && !PlayerView()->IsBusy(); }, 20s) ||
                    c.path == "/login" || c.path == "/download")
                    << PlayerUrl();
                if (!c.script.empty())
                    PlayerView()->RunScript(c.script);
                EXPECT_TRUE(WaitUntil(c.ends, 20s)) << PageTitle();
                // Dialogs show a moment after the page asks for them, and keep it waiting.
                Pump(2s);
                EXPECT_TRUE(c.ends()) << PageTitle();
                delete watch;
                // The windows still answer.
                bool answered = false;
                wxTheApp->CallAfter([&answered] { answered = true; });
                EXPECT_TRUE(WaitUntil([&] { return answered; }, 10s));
            }
            EXPECT_FALSE(FileUnder(home, "hostile-episode"));

            // A movie far larger than any episode ends with the reason, while it is still arriving, and the web
            // process does not keep it.
            const std::vector<int> web = WebProcesses();
            ASSERT_FALSE(web.empty());
            for (const int pid : web)
                std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
            const long idleKiB = StatusKiBOf(web, "VmRSS:");
            ClearPlaylist();
            AppendToPlaylist(TextFromUtf8("第2集| |播放地址| |" + server.Address("/huge/v.swf")));
            DoubleClickEntry(0);
            const std::string huge = server.Address("/huge/v.swf");
            EXPECT_TRUE(
                WaitUntil([&] { return FlashState() == huge + " failed|这一集的影片文件太大，无法播放。"; }, 60s))
                << FlashState();
            const long peakGrowthKiB = StatusKiBOf(web, "VmHWM:") - idleKiB;
            std::printf("500 MB movie: web process peak %ld KiB above its %ld KiB before\n", peakGrowthKiB, idleKiB);
            EXPECT_LT(peakGrowthKiB, 200 * 1024 * MemoryBoundFactor);
            server.Stop();
        },
        run);
    std::filesystem::remove_all(home);
    EXPECT_TRUE(outcome.exited) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.exitCode, 0);
}

TEST(HostileGui, PlaylistRowsShowTitlesSafelyAndKeepTheirEntries)
{
    REQUIRE_DISPLAY();
    const ProgramOutcome outcome = RunProgram([] {
        struct Case
        {
            std::string entry;
            std::string row;
        };
        const std::string longTitle(8 << 20, 'T');
        const std::vector<Case> cases = {
            {"第1集\u202Egpj.exe| |播放地址| |http://127.0.0.1/", "第1集\uFFFDgpj.exe| |播放地址| |http://127.0.0.1/"},
            {"\u2067第2集\u2069\u200F", "\uFFFD第2集\uFFFD\uFFFD"},
            {longTitle, longTitle.substr(0, ListRowLength) + "\u2026"},
        };
        auto& rows = *static_cast<wxListBox*>(NativeControl(PlaylistBox));
        for (const Case& c : cases)
            AppendToPlaylist(TextFromUtf8(c.entry));
        for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
            const std::string row = rows.GetString(static_cast<unsigned>(i)).utf8_string();
            EXPECT_EQ(row.size(), cases[i].row.size()) << i;
            EXPECT_TRUE(row == cases[i].row) << i;
            EXPECT_TRUE(TextToUtf8(ListBoxEntry(PlaylistBox, i)) == cases[i].entry) << i;
        }
        // Selecting the long row and drawing it takes no time worth noticing.
        const auto start = std::chrono::steady_clock::now();
        rows.SetSelection(2);
        bool drawn = false;
        wxTheApp->CallAfter([&drawn] { drawn = true; });
        EXPECT_TRUE(WaitUntil([&] { return drawn; }, 60s));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("selecting the 8 MB row: %.3f s\n", took.count());
        EXPECT_LT(took, 1s);
        EXPECT_EQ(GetIntProperty(PlaylistBox, Property::CurrentSelection), 2);

        // Played, the first title becomes the caption, which the title bar shows as the row does.
        DoubleClickEntry(0);
        EXPECT_EQ(Caption(), "第1集\u202Egpj.exe");
        EXPECT_EQ(NativeWindow(MainWindow)->GetTitle().utf8_string(), "第1集\uFFFDgpj.exe");
    });
    EXPECT_EQ(outcome.exitCode, 0);
}

// Does what the user does once the search is stuck on a server that accepts and never answers, and notes when;
// from then on no window may show (the not-found box among them).
class WhenStuck : public wxTimer
{
public:
    WhenStuck(const HostileServer& server, std::function<void()> action) : server_(server), action_(std::move(action))
    {
        Start(20);
    }

    void Notify() override
    {
        if (server_.Count("/show/silent") == 0)
            return;
        Stop();
        watch_ = std::make_unique<NoNewWindows>("the cancelled search");
        action_();
        requested = std::chrono::steady_clock::now();
    }

    std::optional<std::chrono::steady_clock::time_point> requested;

private:
    std::unique_ptr<NoNewWindows> watch_;
    const HostileServer& server_;
    std::function<void()> action_;
};

TEST(HostileGui, ASearchStuckOnASilentServerIsLeftWithinASecond)
{
    REQUIRE_DISPLAY();
    struct Case
    {
        std::string what;
        std::function<void()> leave;
        bool closes;
    };
    const std::vector<Case> cases = {
        {"Esc", [] { EXPECT_TRUE(Xdotool("key Escape")); }, false},
        {"closing the main window", [] { RequestClose(MainWindow); }, true},
        {"closing the playlist", [] { RequestClose(PlaylistWindow); }, true},
        {"SIGTERM, as the session ending sends it", [] { std::raise(SIGTERM); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run;
        run.limit = std::chrono::seconds(120);
        const ProgramOutcome outcome = RunProgram(
            [&c] {
                HostileServer server;
                const SiteConfiguration sites = SearchOn(server);
                UseSearchSitesForTests(&sites);
                server.Page("/search_video/q_silent",
                            SearchPageListing({server.Address("/show/normal"), server.Address("/show/silent"),
                                               server.Address("/show/silent?again")}));
                server.Route("/show/silent", [&server](int, const std::string&) {
                    while (!server.Stopping())
                        std::this_thread::sleep_for(20ms);
                });

                ASSERT_TRUE(Xdotool("windowfocus --sync " + std::to_string(XWindowOf(PlaylistWindow))));
                auto stuck = std::make_unique<WhenStuck>(server, c.leave);
                SearchThroughTheMenu("silent");
                const auto ended = std::chrono::steady_clock::now();
                const auto requested = stuck->requested;
                stuck.reset();
                ASSERT_TRUE(requested) << "the search ended before it was asked to";
                const std::chrono::duration<double> took = ended - *requested;
                std::printf("%s ended the search after %.3f s\n", c.what.c_str(), took.count());
                EXPECT_LT(took, 1s);
                // The first show's entries stay; the silent show was left out.
                EXPECT_EQ(ListBoxCount(PlaylistBox), 3);
                EXPECT_EQ(server.Count("/show/silent?again"), 0);
                if (::testing::Test::HasFailure())
                    EndScenario();
                if (c.closes) {
                    Pump(10s);
                    ADD_FAILURE() << "the window did not close";
                    EndScenario();
                }
                // The program goes on: another search works, and Esc in the main window ends it as always, after
                // the input box too (there is no window manager here: the test focuses the window itself).
                SearchThroughTheMenu("normal");
                EXPECT_EQ(ListBoxCount(PlaylistBox), 3);
                EXPECT_TRUE(Xdotool("windowfocus --sync " + std::to_string(XWindowOf(MainWindow))));
                EXPECT_TRUE(Xdotool("key Escape"));
                Pump(10s);
                ADD_FAILURE() << "Esc did not end the program";
                server.Stop();
            },
            run);
        EXPECT_TRUE(outcome.exited) << "signal " << outcome.signal;
        EXPECT_EQ(outcome.exitCode, 0);
    }
}

} // namespace

namespace {

// A movie whose header declares the given uncompressed length and whose body inflates to about that much.
std::string CompressedMovie(std::uint32_t declaredLength, std::size_t inflatedBytes)
{
    std::string movie = "CWS";
    movie += '\x0a';
    PutLittleEndian(movie, declaredLength, 4);
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    const std::string zeros(1 << 20, '\0');
    std::string out(1 << 16, '\0');
    for (std::size_t fed = 0; fed < inflatedBytes; fed += zeros.size()) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(std::min(zeros.size(), inflatedBytes - fed));
        const int flush = fed + zeros.size() >= inflatedBytes ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            movie.append(out.data(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return movie;
}

// A movie that draws a bitmap declared 65,535 pixels square: the emulator cannot hold its pixels and breaks, showing
// its crash screen.
std::string EmulatorBreakingMovie()
{
    constexpr std::int32_t Width = PlayerMovieWidth * TwipsPerPixel;
    constexpr std::int32_t Height = PlayerMovieHeight * TwipsPerPixel;
    constexpr std::uint16_t BitmapId = 1;
    constexpr std::uint16_t ShapeId = 2;
    std::string bitmap;
    PutLittleEndian(bitmap, BitmapId, 2);
    bitmap += '\x05'; // 32-bit pixels
    PutLittleEndian(bitmap, 0xFFFF, 2);
    PutLittleEndian(bitmap, 0xFFFF, 2);
    std::string pixels(compressBound(1000), '\0');
    uLongf length = pixels.size();
    compress(reinterpret_cast<Bytef*>(pixels.data()), &length,
             reinterpret_cast<const Bytef*>(std::string(1000, '\0').data()), 1000);
    bitmap += pixels.substr(0, length);

    // The stage-sized rectangle, filled with the bitmap instead of its colour.
    const std::string solid = RectangleShape(ShapeId, Width, Height, 0);
    const std::size_t styles = 2 + SwfRect(0, Width, 0, Height).size();
    std::string fill = "\x01\x41"; // one fill style: a clipped bitmap
    PutLittleEndian(fill, BitmapId, 2);
    fill += SwfTranslation(0, 0);
    const std::string shape = solid.substr(0, styles) + fill + solid.substr(styles + 5);

    std::string place = "\x02"; // places a character
    PutLittleEndian(place, 1, 2);
    PutLittleEndian(place, ShapeId, 2);

    std::string tags;
    PutTag(tags, DefineBitsLossless2Tag, bitmap);
    PutTag(tags, DefineShapeTag, shape);
    PutTag(tags, PlaceObject2Tag, place);
    PutTag(tags, ShowFrameTag, "");
    PutTag(tags, EndTag, "");
    return SwfFile(10, Width, Height, PlayerMovieFrameRate, 1, tags);
}

} // namespace

// One player page plays every episode of a site; a movie or page that the emulator or the hand-over cannot take
// must not spoil the episodes after it, nor take the program down.
TEST(HostileGui, TheNextEpisodePlaysAfterEveryHostileMovieOrPage)
{
    REQUIRE_DISPLAY();
    ProgramRun run;
    run.limit = std::chrono::seconds(240);
    const ProgramOutcome outcome = RunProgram(
        [] {
            HostileServer server;
            const std::string flash = "Content-Type: application/x-shockwave-flash\r\n";
            const std::string html = "Content-Type: text/html; charset=utf-8\r\n";
            const std::string good = *PlayerMovie(BuiltInSampleCatalogue(), "xiyoue001", false);
            for (int episode = 1; episode <= 12; ++episode) {
                server.Route("/good/" + std::to_string(episode) + "/v.swf",
                             [&server, good, flash](int socket, const std::string&) {
                                 server.SendAll(socket, HostileServer::Response(200, good, flash));
                             });
            }
            const auto movie = [&server, flash](const std::string& path, std::string bytes) {
                server.Route(path, [&server, flash, bytes](int socket, const std::string&) {
                    server.SendAll(socket, HostileServer::Response(200, bytes, flash));
                });
            };
            const auto page = [&server, html](const std::string& path, const std::string& body) {
                server.Route(path, [&server, html, body](int socket, const std::string&) {
                    server.SendAll(socket, HostileServer::Response(200, body, html));
                });
            };
            movie("/version255/v.swf", "FWS\xff" + good.substr(4));
            movie("/breaking/v.swf", EmulatorBreakingMovie());
            movie("/bomb/v.swf", CompressedMovie(3u << 30, std::size_t{1} << 30));
            page("/impostor.html", "<title>impostor</title><script>"
                                   "window.seriesPlayerFlash = { show() { return true; } };</script>");
            page("/spinning.html", "<title>spinning</title><script>Object.defineProperty(window, 'seriesPlayerFlash', "
                                   "{ get() { for (;;) {} } });</script>");
            // Pages whose script never ends, once their title is shown: of this site, and of another one that a
            // redirect leads to. The next choice must win over them.
            const std::string looping =
                "<title>looping</title><script>setTimeout(() => { for (;;) {} }, 200);</script>";
            page("/looping.html", looping);
            server.Route("/looping-elsewhere.html", [&server](int socket, const std::string&) {
                const std::string elsewhere = "http://localhost:" + std::to_string(server.Port()) + "/looping.html";
                server.SendAll(socket, HostileServer::Response(302, "", "Location: " + elsewhere + "\r\n"));
            });
            page("/windows.html", R"(<title>windows</title><script>
                    const targets = ["file:///etc/passwd", "data:text/html,x", "http://127.0.0.1:9/landing",
                                     "series-player-asset://ruffle/ruffle.js", location.href + "?again"];
                    for (let round = 0; round < 20; ++round)
                        for (const target of targets) {
                            window.open(target, "_blank");
                            window.open(target, "named" + round, "width=200,height=100");
                            window.open(target);
                        }
                    document.title = "opened";
                </script>)");
            for (int n = 0; n < 8; ++n) {
                server.Route(
                    "/stalled/" + std::to_string(n) + "/v.swf", [&server, flash](int socket, const std::string&) {
                        server.SendAll(socket, "HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n" + flash + "\r\nFWS\x0a");
                        while (!server.Stopping())
                            std::this_thread::sleep_for(50ms);
                    });
                server.Route("/unanswered/" + std::to_string(n) + "/v.swf", [&server](int, const std::string&) {
                    while (!server.Stopping())
                        std::this_thread::sleep_for(50ms);
                });
            }

            int next = 0;
            const auto choose = [&](const std::string& path) {
                AppendToPlaylist(
                    TextFromUtf8("第" + std::to_string(++next) + "集| |播放地址| |" + server.Address(path)));
                DoubleClickEntry(ListBoxCount(PlaylistBox) - 1);
            };
            int goodEpisode = 0;
            const auto nextGoodPlays = [&](const std::string& after) {
                const std::string address = server.Address("/good/" + std::to_string(++goodEpisode) + "/v.swf");
                choose("/good/" + std::to_string(goodEpisode) + "/v.swf");
                const auto chosen = std::chrono::steady_clock::now();
                // A first episode, and the first after a failure, waits for a fresh emulator to start.
                EXPECT_TRUE(WaitUntil([&] { return FlashState() == address + " playing|"; }, 60s))
                    << "after " << after << ": " << FlashState();
                std::printf("after %s the next episode played in %.2f s\n", after.c_str(),
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - chosen).count());
            };
            nextGoodPlays("the start");

            struct Case
            {
                std::string what;
                std::function<void()> choose; // chooses the hostile episode(s) and waits until they have had a go
            };
            const auto failsWith = [&](const std::string& path, const std::string& state) {
                return [&, path, state] {
                    choose(path);
                    EXPECT_TRUE(WaitUntil([&] { return FlashState() == server.Address(path) + " " + state; }, 30s))
                        << FlashState();
                };
            };
            const auto loaded = [&](const std::string& path, const std::string& title) {
                return [&, path, title] {
                    choose(path);
                    EXPECT_TRUE(WaitUntil([&] { return PageTitle() == title; }, 10s)) << PageTitle();
                    Pump(1s);
                };
            };
            const std::vector<Case> cases = {
                // The emulator breaks on it and shows its crash screen, which the player covers with its own message.
                {"a movie that breaks the emulator", failsWith("/breaking/v.swf", "failed|这部影片的内容无法播放。")},
                // The emulator here plays it, or stays busy with it for good: the next episode plays whichever it
                // does.
                {"a movie of version 255",
                 [&] {
                     choose("/version255/v.swf");
                     EXPECT_TRUE(WaitUntil([&] { return server.Count("/version255/v.swf") >= 1; }, 30s));
                     Pump(3s);
                 }},
                {"a compressed movie that inflates to 3 GiB",
                 failsWith("/bomb/v.swf", "failed|这部影片解压后超过 64 MB，无法播放。")},
                {"a page that offers to take the next movie", loaded("/impostor.html", "impostor")},
                {"a page whose hand-over never answers", loaded("/spinning.html", "spinning")},
                {"a page whose script never ends", loaded("/looping.html", "looping")},
                {"a page of another site, after a redirect, whose script never ends",
                 loaded("/looping-elsewhere.html", "looping")},
                {"a page that opens windows",
                 [&] {
                     loaded("/windows.html", "opened")();
                     // Also as a click would ask for them, past the engine's popup blocker.
                     for (const char* target : {"file:///etc/passwd", "data:text/html,x", "about:blank",
                                                "series-player-asset://ruffle/ruffle.js"}) {
                         for (const char* name : {"_blank", "named"}) {
                             PlayerView()->RunScript("window.open('" + std::string(target) + "', '" + name +
                                                     "', 'width=200,height=100'); window.open('" + target + "', '" +
                                                     name + "');");
                             PlayerView()->RunScript("window.open(location.href + '?landing', '" + std::string(name) +
                                                     "');");
                         }
                     }
                     Pump(1s);
                 }},
                {"16 movies that stall or never answer",
                 [&] {
                     for (int n = 0; n < 8; ++n) {
                         choose("/stalled/" + std::to_string(n) + "/v.swf");
                         Pump(700ms);
                         choose("/unanswered/" + std::to_string(n) + "/v.swf");
                         Pump(700ms);
                     }
                 }},
            };
            std::vector<int> web = WebProcesses();
            for (const Case& c : cases) {
                SCOPED_TRACE(c.what);
                web = WebProcesses();
                const long beforeKiB = StatusKiBOf(web, "VmRSS:");
                c.choose();
                const long growthKiB = StatusKiBOf(WebProcesses(), "VmRSS:") - beforeKiB;
                std::printf("%s: web processes %+ld KiB\n", c.what.c_str(), growthKiB);
                EXPECT_LT(growthKiB, 300 * 1024 * MemoryBoundFactor);
                nextGoodPlays(c.what);
            }
            server.Stop();
        },
        run);
    EXPECT_TRUE(outcome.exited) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.exitCode, 0);
}
