// Episode playback in the real program against the sample site on 127.0.0.1: the time from the double-click on
// an episode to its first frame on screen, for the first episode and the five after it, and the memory of the
// whole process tree (the program and its web engine's processes) after 1, 10, 30 and 100 episodes.
//
//   playback_bench [FIRST_CHOICE_SECONDS [EPISODES [sample|heavy [SEARCH_SECONDS]]]]
//
// The player gets ready for the site as the search command starts, and the playlist is filled SEARCH_SECONDS later
// (0 by default), as a search fills it once the user has typed the name and its gets have arrived; the first
// episode is double-clicked FIRST_CHOICE_SECONDS after that (3 by default), as by a user who reads the list first
// (0: one who chooses at once), and the others follow, EPISODES in all (100 by default). Every episode is the sample
// site's movie, or with "heavy" the heavier movie of bench/heavy_movie.h, served from a server of its own.
//
// The program runs in a forked child, as the GUI tests run it; the site runs in this process, so that its
// memory is not counted. Needs a display: bench/playback.sh runs it under a private Xvfb. Prints one line per
// figure, for the script to collect:
//   screen-frame <episode> <ms>         from the wall-clock time right before the double-click to the first look at
//                                       the X server's pixel at the centre of the player that shows the movie: the
//                                       pixel is read every few milliseconds, and the movie's is the first one
//                                       after the loading display's that is not the loading display's
//   screen-loading <episode> <ms>       the same, to the first look that shows the loading display
//   first-frame <episode> <ms>          the same, to the page's own Date.now() when it took its first frame as
//                                       painted ("loadeddata" and two animation frames)
//   page-started <ms>                   first episode: from the double-click to the player page's time origin
//   pss <episodes> <KiB> <processes>    after that many episodes reached their first frame and ran 1.5 s
//   pss-by-process <episodes> <name>:<KiB>...   the same, for each process of the tree
//   frame-gaps <episode> <frames> <median> <p95> <max>   heavy movie only: in the 3 s after the first frame, the
//                                       frames seen on the screen (the centre pixel taking another of the marker's
//                                       colours) and the time between one and the next, in ms

#include "common/code_page.h"
#include "gui/program_actions.h"
#include "gui/program_process.h"
#include "heavy_movie.h"
#include "platform/ui/window_layer.h"
#include "platform/ui/window_layer_native.h"
#include "playback/play_episode.h"
#include "sample_site.h"
#include "shell/playlist.h"
#include "shell/windows.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <httplib.h>
#include <wx/webview.h>

namespace {

constexpr int TimedEpisodes = 6;
constexpr unsigned LoadingDisplayColour = 0x15191e; // the player page's background behind its messages
constexpr auto Settle = std::chrono::milliseconds(1500);
// Each look at the page runs a script in the web process: seldom enough not to compete with the playback. The
// times come from the page itself, so they do not depend on how often it is read.
constexpr auto PollInterval = std::chrono::milliseconds(250);
constexpr auto FrameWatch = std::chrono::seconds(3);

long long WallClockMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

enum class Movie
{
    Sample,
    Heavy,
};

std::string MoviePath(Movie movie, int episode)
{
    char path[64];
    if (movie == Movie::Heavy)
        std::snprintf(path, sizeof path, "/heavy/%03d/v.swf", episode);
    else
        std::snprintf(path, sizeof path, "/player.php/sid/xiyoue%03d/v.swf", episode);
    return path;
}

// Serves the heavy movie under every address of /heavy/, on 127.0.0.1, from a thread of its own.
class HeavyMovieServer
{
public:
    bool Start()
    {
        server_.Get(R"(/heavy/[0-9]+/v\.swf)", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(movie_, "application/x-shockwave-flash");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0)
            return false;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        return true;
    }
    ~HeavyMovieServer()
    {
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    const std::string movie_ = HeavyMovie();
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// The marker colour the pixel shows, give or take what scaling and blending do to it; 0 for none.
std::uint32_t MarkerColourOf(unsigned pixel)
{
    const auto near = [pixel](std::uint32_t colour) {
        for (const int shift : {0, 8, 16}) {
            const int difference =
                static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF);
            if (difference < -8 || difference > 8)
                return false;
        }
        return true;
    };
    const auto found = std::find_if(std::begin(HeavyMovieMarkerColours), std::end(HeavyMovieMarkerColours), near);
    return found != std::end(HeavyMovieMarkerColours) ? *found : 0;
}

// Watches the centre of the player for FrameWatch and prints the heavy movie's frames seen there and the gaps
// between them. Nothing runs in the web process meanwhile.
void ReportFrameGaps(int episode)
{
    std::vector<long long> changes;
    std::uint32_t last = 0;
    WaitUntil(
        [&] {
            const std::uint32_t colour = MarkerColourOf(PlayerCentreColour());
            if (colour != 0 && colour != last) {
                changes.push_back(WallClockMilliseconds());
                last = colour;
            }
            return false;
        },
        FrameWatch);
    std::vector<long long> gaps;
    for (std::size_t i = 1; i < changes.size(); ++i)
        gaps.push_back(changes[i] - changes[i - 1]);
    if (gaps.empty()) {
        std::printf("frame-gaps %d %zu 0 0 0\n", episode, changes.size());
        return;
    }
    std::sort(gaps.begin(), gaps.end());
    std::printf("frame-gaps %d %zu %lld %lld %lld\n", episode, changes.size(), gaps[gaps.size() / 2],
                gaps[std::min(gaps.size() - 1, gaps.size() * 95 / 100)], gaps.back());
}

wxWebView* PlayerView()
{
    return static_cast<wxWebView*>(NativeControl(PlayerBrowser));
}

struct PageState
{
    std::string address;
    std::string playback;
    long long shownAt = 0;
    long long timeOrigin = 0;
};

PageState ReadPageState()
{
    wxString result;
    PageState state;
    if (!PlayerView()->RunScript(R"((function() {
            const d = document.documentElement.dataset;
            return [location.href, d.playback || "-", d.shownAt || 0, Math.round(performance.timeOrigin)].join(" ");
        })())",
                                 &result))
        return state;
    std::istringstream in(result.utf8_string());
    in >> state.address >> state.playback >> state.shownAt >> state.timeOrigin;
    return state;
}

// The process and all of its descendants; any of its threads may have started a child.
void CollectTree(const std::string& pid, std::vector<std::string>& tree)
{
    tree.push_back(pid);
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + pid + "/task", error)) {
        std::ifstream children(task.path() / "children");
        std::string child;
        while (children >> child)
            CollectTree(child, tree);
    }
}

struct TreeMemory
{
    long pssKiB = 0;
    int processes = 0;
    int unreadable = 0;
    std::string perProcess; // "name:KiB" for each process, in tree order
};

TreeMemory MemoryOfTree(pid_t root)
{
    std::vector<std::string> tree;
    CollectTree(std::to_string(root), tree);
    TreeMemory memory;
    for (const std::string& pid : tree) {
        std::ifstream rollup("/proc/" + pid + "/smaps_rollup");
        std::string line;
        bool read = false;
        long pss = 0;
        while (std::getline(rollup, line)) {
            if (line.rfind("Pss:", 0) == 0) {
                pss = std::strtol(line.c_str() + 4, nullptr, 10);
                memory.pssKiB += pss;
                read = true;
                break;
            }
        }
        ++memory.processes;
        std::ifstream comm("/proc/" + pid + "/comm");
        std::string name;
        std::getline(comm, name);
        memory.perProcess += (memory.perProcess.empty() ? "" : " ") + name + ":" + std::to_string(pss);
        if (!read)
            ++memory.unreadable;
    }
    return memory;
}

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stdout, "failed %s\n", what.c_str());
    std::fflush(stdout);
    std::_Exit(1);
}

void PlayEpisodes(const std::string& origin, Movie movie, std::chrono::seconds search, std::chrono::seconds firstChoice,
                  int episodes)
{
    // The program has started and its browser is idle, as when a user chooses the search command.
    WaitUntil([] { return !PlayerView()->IsBusy(); });
    Pump(std::chrono::seconds(1));
    PreparePlayerForSite(TextFromUtf8(origin.substr(origin.find("://") + 3)));
    Pump(search);
    for (int episode = 1; episode <= episodes; ++episode) {
        AppendToPlaylist(TextFromUtf8("西游记 第" + std::to_string(episode) + "集| |播放地址| |" + origin +
                                      MoviePath(movie, episode)));
    }
    // As after a search that filled the playlist.
    PreparePlayer();
    Pump(firstChoice);
    for (int episode = 1; episode <= episodes; ++episode) {
        const std::string address = origin + MoviePath(movie, episode);
        const long long clicked = WallClockMilliseconds();
        DoubleClickEntry(episode - 1);
        PageState state;
        auto nextPoll = std::chrono::steady_clock::now();
        long long loadingSeen = 0, frameSeen = 0;
        // The page's state belongs to this episode once the page shows its address; a state changed before the
        // click is the previous episode's.
        const bool shown = WaitUntil(
            [&] {
                const unsigned colour = PlayerCentreColour();
                if (loadingSeen == 0 && colour == LoadingDisplayColour)
                    loadingSeen = WallClockMilliseconds();
                else if (loadingSeen != 0 && frameSeen == 0 && colour != LoadingDisplayColour)
                    frameSeen = WallClockMilliseconds();
                if (std::chrono::steady_clock::now() < nextPoll)
                    return false;
                nextPoll = std::chrono::steady_clock::now() + PollInterval;
                state = ReadPageState();
                if (state.address == address && state.playback == "failed")
                    Fail("episode " + std::to_string(episode) + ": the page says it failed");
                return state.address == address && state.playback == "playing" && state.shownAt >= clicked &&
                       frameSeen != 0;
            },
            std::chrono::seconds(60));
        if (!shown)
            Fail("episode " + std::to_string(episode) + ": no first frame within 60 s, page at " + state.address + " " +
                 state.playback);
        if (episode <= TimedEpisodes) {
            std::printf("screen-loading %d %lld\n", episode, loadingSeen - clicked);
            std::printf("screen-frame %d %lld\n", episode, frameSeen - clicked);
            std::printf("first-frame %d %lld\n", episode, state.shownAt - clicked);
        }
        if (episode == 1) {
            std::printf("page-started %lld\n", state.timeOrigin - clicked);
        }
        if (movie == Movie::Heavy && episode <= TimedEpisodes)
            ReportFrameGaps(episode);
        std::fflush(stdout);
        Pump(Settle);
        if (episode == 1 || episode == 10 || episode == 30 || episode == 100) {
            const TreeMemory memory = MemoryOfTree(getpid());
            std::printf("pss %d %ld %d\n", episode, memory.pssKiB, memory.processes);
            std::printf("pss-by-process %d %s\n", episode, memory.perProcess.c_str());
            if (memory.unreadable != 0)
                std::printf("unreadable %d %d\n", episode, memory.unreadable);
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::chrono::seconds firstChoice(argc > 1 ? std::atoi(argv[1]) : 3);
    const int episodes = argc > 2 ? std::atoi(argv[2]) : 100;
    const Movie movie = argc > 3 && std::string(argv[3]) == "heavy" ? Movie::Heavy : Movie::Sample;
    const std::chrono::seconds search(argc > 4 ? std::atoi(argv[4]) : 0);
    if (std::getenv("DISPLAY") == nullptr) {
        std::fputs("playback_bench needs a display: run bench/playback.sh\n", stderr);
        return 2;
    }
    SampleSite site;
    HeavyMovieServer heavy;
    if (movie == Movie::Heavy ? !heavy.Start() : !site.Start()) {
        std::fputs("the site did not start\n", stderr);
        return 1;
    }
    const std::string origin = "http://" + (movie == Movie::Heavy ? heavy.Host() : site.Host());
    ProgramRun run;
    run.limit = std::chrono::seconds(60 + 9 * episodes);
    const ProgramOutcome outcome = RunProgram([&] { PlayEpisodes(origin, movie, search, firstChoice, episodes); }, run);
    site.Stop();
    if (!outcome.exited || outcome.exitCode != 0) {
        std::fprintf(stderr, "the program ended with %d (signal %d)\n", outcome.exitCode, outcome.signal);
        return 1;
    }
    return 0;
}
