// The series search against a web server that misbehaves: each hostile search runs with the real HTTP client
// in a forked child, so that a crash, a hang or a runaway allocation shows as that child's fate and not the
// test's. The child reports what the search made, how long it took and how far its memory grew, then runs a
// normal search to show that the program is still usable.

#include "common/code_page.h"
#include "common/site_configuration.h"
#include "hostile/hostile_server.h"
#include "hostile/memory_bound.h"
#include "platform/net/http_client.h"
#include "search/series_search.h"
#include "shell/playlist_entry.h"
#include "shell/program_state.h"
#include "support/site_pages.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

namespace {

constexpr const char* VideoSiteHost = "v.hostile.test";
constexpr const char* PlayerHost = "player.hostile.test";
constexpr std::size_t MiB = std::size_t{1} << 20;

// The program's surroundings but for the windows: the real client, a list kept here.
class ListSurroundings : public SearchSurroundings
{
public:
    explicit ListSurroundings(const HttpClientLimits& limits) : limits_(limits) {}
    // The search reads a failed get as empty bytes; the test notes why each get ended.
    Bytes Get(const Text& address) override
    {
        HttpOutcome outcome = HttpGet(address, limits_);
        ends.insert(HttpEndName(outcome.end));
        return std::move(outcome.body);
    }
    void ClearPlaylist() override { entries.clear(); }
    void AppendToPlaylist(const Text& entry) override { entries.push_back(entry); }
    void ShowNotFound(const Text&) override { ++notFound; }

    std::vector<Text> entries;
    int notFound = 0;
    std::set<std::string> ends;

private:
    HttpClientLimits limits_;
};

// What the child saw, as "key value" lines.
using Report = std::map<std::string, std::string>;

void Describe(std::ostream& out, const std::string& prefix, const ListSurroundings& surroundings)
{
    long separators = 0;
    std::size_t longest = 0;
    for (const Text& entry : surroundings.entries) {
        separators += entry == PlaylistSeparator() ? 1 : 0;
        longest = std::max(longest, entry.Size());
    }
    out << prefix << "entries " << surroundings.entries.size() << "\n"
        << prefix << "separators " << separators << "\n"
        << prefix << "notFound " << surroundings.notFound << "\n"
        << prefix << "longest " << longest << "\n";
    out << prefix << "ends";
    for (const std::string& end : surroundings.ends)
        out << " " << end;
    out << "\n";
    if (!surroundings.entries.empty())
        out << prefix << "first " << TextToUtf8(surroundings.entries.front()).substr(0, 300) << "\n";
}

struct ChildOutcome
{
    bool ended = false; // false: killed at the time limit
    int exitCode = -1;
    int signal = 0;
    Report report;
};

// Runs the hostile search for term in a child, then a normal search for "normal"; the child is killed when it
// has not ended within the limit.
ChildOutcome SearchInChild(const SiteConfiguration& sites, const std::string& term, const HttpClientLimits& limits,
                           std::chrono::seconds limit)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // Resets the peak resident size to the present one.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long residentBefore = StatusKiB("VmRSS:");
        std::ostringstream out;
        SearchTerm = TextFromUtf8(term);
        ListSurroundings hostile(limits);
        const auto start = std::chrono::steady_clock::now();
        FillPlaylistFromSearch(sites, hostile);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        out << "seconds " << took.count() << "\n"
            << "peakGrowthKiB " << StatusKiB("VmHWM:") - residentBefore << "\n";
        Describe(out, "", hostile);
        hostile.entries.clear();
        hostile.entries.shrink_to_fit();

        SearchTerm = Text("normal");
        ListSurroundings normal(limits);
        FillPlaylistFromSearch(sites, normal);
        Describe(out, "normal.", normal);
        const std::string text = out.str();
        std::string_view rest = text;
        while (!rest.empty()) {
            const ssize_t written = write(channel[1], rest.data(), rest.size());
            if (written <= 0)
                break;
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        _exit(0);
    }
    close(channel[1]);

    ChildOutcome outcome;
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    bool reaped = false;
    while (!reaped) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            close(channel[0]);
            return outcome;
        }
        pollfd readable{channel[0], POLLIN, 0};
        if (poll(&readable, 1, 50) > 0) {
            char buffer[4096];
            const ssize_t got = read(channel[0], buffer, sizeof buffer);
            if (got > 0)
                received.append(buffer, static_cast<std::size_t>(got));
        }
        reaped = waitpid(child, &status, WNOHANG) == child;
    }
    for (char buffer[4096];;) {
        const ssize_t got = read(channel[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        received.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    outcome.ended = true;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    std::istringstream lines(received);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        if (space != std::string::npos)
            outcome.report[line.substr(0, space)] = line.substr(space + 1);
    }
    return outcome;
}

long Number(const Report& report, const std::string& key)
{
    const auto found = report.find(key);
    return found == report.end() ? -1 : std::strtol(found->second.c_str(), nullptr, 10);
}

// Sends the head, then one byte of the body every interval until the body is done or the client goes.
void Drip(HostileServer& server, int socket, const std::string& body, std::chrono::milliseconds interval)
{
    if (!server.SendAll(socket, "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n"))
        return;
    for (const char c : body) {
        for (auto waited = 0ms; waited < interval; waited += 50ms) {
            if (server.Stopping())
                return;
            std::this_thread::sleep_for(50ms);
        }
        if (!server.SendAll(socket, std::string_view(&c, 1)))
            return;
    }
}

struct HostileCase
{
    std::string term{}; // the search page is /search_video/q_<term>
    std::string what{};
    long entries = -1;                     // -1: not checked
    long separators = -1;                  // -1: not checked
    bool notFound = false;                 // the not-found message was shown
    std::vector<std::string> asked{};      // targets that must have been asked for
    std::vector<std::string> neverAsked{}; // texts that no request head may hold
    long maxRequestsForTerm = 1;           // requests for the search page and its redirects
    HttpClientLimits limits{};             // the defaults unless the case is about time-outs
    long maxPeakGrowthMiB = 128;           // how far the child's resident memory may grow during the search
    long showPagesAsked = -1;              // requests for show pages; -1: not checked
    std::string firstEntryHolds{};         // empty: not checked
    long minLongestEntry = 0;
    std::vector<HttpEnd> ended{}; // how some of the search's gets must have ended
};

class HostileSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sites.searchSiteHost = Text(server.Host());
        sites.videoSiteHost = Text(VideoSiteHost);
        sites.playerHost = Text(PlayerHost);
        folder =
            std::filesystem::temp_directory_path() / ("series-player-hostile-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);

        // The normal site: one show of two episodes.
        server.Page("/search_video/q_normal", SearchPageListing({server.Address("/show/normal")}));
        server.Page("/show/normal", ShowPageLinkingTo(server.Address("/detail/normal")));
        server.Page("/detail/normal", DetailPageListing(VideoSiteHost, {{"n1", "第1集"}, {"n2", "第2集"}}));
        // The same show under another name, for the hostile pages: the normal search never asks for it.
        server.Page("/show/plain", ShowPageLinkingTo(server.Address("/detail/plain")));
        server.Page("/detail/plain", DetailPageListing(VideoSiteHost, {{"p1", "第1集"}, {"p2", "第2集"}}));
        // A local file that, were it ever read, would send the search back to the server.
        fileShowPage = folder / "show.html";
        std::ofstream(fileShowPage) << ShowPageLinkingTo(server.Address("/detail/from-file"))
                                    << SearchPageListing({server.Address("/show/from-file")});
    }

    void TearDown() override
    {
        server.Stop();
        std::filesystem::remove_all(folder);
    }

    void Check(const HostileCase& c)
    {
        SCOPED_TRACE(c.term + ": " + c.what);
        const std::size_t logStart = server.Targets().size();
        const auto start = std::chrono::steady_clock::now();
        const ChildOutcome outcome = SearchInChild(sites, c.term, c.limits, 90s);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(outcome.ended) << "the search did not end within 90 s";
        ASSERT_EQ(outcome.signal, 0) << "the search crashed";
        ASSERT_EQ(outcome.exitCode, 0);
        const Report& r = outcome.report;
        RecordProperty(c.term + "_seconds", r.count("seconds") ? r.at("seconds") : "?");
        RecordProperty(c.term + "_peak_growth_KiB", Number(r, "peakGrowthKiB"));
        std::printf("%-16s %6.2f s in all, search %s s, peak growth %ld KiB, %ld entries\n", c.term.c_str(),
                    took.count(), r.count("seconds") ? r.at("seconds").c_str() : "?", Number(r, "peakGrowthKiB"),
                    Number(r, "entries"));

        // Ends within a bound that only a hang would pass.
        EXPECT_LT(std::strtod(r.count("seconds") ? r.at("seconds").c_str() : "1e9", nullptr), 30.0);
        EXPECT_GE(Number(r, "peakGrowthKiB"), 0);
        EXPECT_LT(Number(r, "peakGrowthKiB"), c.maxPeakGrowthMiB * 1024 * MemoryBoundFactor);
        if (c.entries >= 0) {
            EXPECT_EQ(Number(r, "entries"), c.entries);
        }
        if (c.separators >= 0) {
            EXPECT_EQ(Number(r, "separators"), c.separators);
        }
        EXPECT_EQ(Number(r, "notFound"), c.notFound ? 1 : 0);
        if (!c.firstEntryHolds.empty()) {
            EXPECT_THAT(r.count("first") ? r.at("first") : "", HasSubstr(c.firstEntryHolds));
        }
        EXPECT_GE(Number(r, "longest"), c.minLongestEntry);
        std::istringstream ends(r.count("ends") ? r.at("ends") : "");
        const std::set<std::string> ended{std::istream_iterator<std::string>(ends), {}};
        for (const HttpEnd end : c.ended)
            EXPECT_THAT(ended, Contains(HttpEndName(end)));

        // Still usable: the normal search that followed found its show.
        EXPECT_EQ(Number(r, "normal.entries"), 3);
        EXPECT_EQ(Number(r, "normal.notFound"), 0);
        EXPECT_EQ(r.count("normal.first") ? r.at("normal.first") : "",
                  std::string("第1集| |播放地址| |http://") + PlayerHost + "/player.php/sid/n1/v.swf");

        const std::vector<std::string> targets = server.Targets();
        const std::vector<std::string> heads = server.Heads();
        const std::vector<std::string> mine(targets.begin() + static_cast<std::ptrdiff_t>(logStart), targets.end());
        for (const std::string& target : c.asked)
            EXPECT_THAT(mine, Contains(target));
        for (const std::string& text : c.neverAsked) {
            for (std::size_t i = logStart; i < heads.size(); ++i)
                EXPECT_THAT(heads[i], Not(HasSubstr(text))) << "request " << i;
        }
        if (c.showPagesAsked >= 0) {
            // The normal search that follows asks for /show/normal.
            EXPECT_EQ(
                std::count_if(mine.begin(), mine.end(),
                              [](const std::string& t) { return t.rfind("/show/", 0) == 0 && t != "/show/normal"; }),
                c.showPagesAsked);
        }
        const long forTerm = std::count_if(mine.begin(), mine.end(), [&](const std::string& t) {
            return t.rfind("/search_video/q_" + c.term, 0) == 0 || t.rfind("/loop/", 0) == 0;
        });
        EXPECT_LE(forTerm, c.maxRequestsForTerm);
    }

    HostileServer server;
    SiteConfiguration sites;
    std::filesystem::path folder;
    std::filesystem::path fileShowPage;
};

TEST_F(HostileSearch, EndsBoundedAndStaysUsableOnHostilePages)
{
    const std::string fileAddress = "file://" + fileShowPage.string();

    // Redirects: a loop, and hops to a local file.
    server.Route("/search_video/q_loop", [this](int socket, const std::string&) {
        server.SendAll(socket, HostileServer::Response(302, "", "Location: /loop/a\r\n"));
    });
    for (const char* hop : {"/loop/a", "/loop/b"}) {
        const std::string next = hop == std::string("/loop/a") ? "/loop/b" : "/loop/a";
        server.Route(hop, [this, next](int socket, const std::string&) {
            server.SendAll(socket, HostileServer::Response(301, "", "Location: " + next + "\r\n"));
        });
    }
    server.Page("/search_video/q_tofile",
                SearchPageListing({server.Address("/show/redirect-to-file"), server.Address("/show/plain")}));
    server.Route("/show/redirect-to-file", [this, fileAddress](int socket, const std::string&) {
        server.SendAll(socket, HostileServer::Response(302, "", "Location: " + fileAddress + "\r\n"));
    });

    // A body of 1 GiB, streamed: a show link first, then filler that never ends a line.
    server.Route("/search_video/q_gigabyte", [this](int socket, const std::string&) {
        server.StreamBody(socket, SearchPageListing({server.Address("/show/plain")}), "a", std::size_t{1} << 30);
    });

    // Pages of 65 MiB, a search page and a detail page, whose text goes on in three-byte characters across the
    // client's cap of 64 MiB, so that the cap falls inside a character.
    const auto streamPastTheCap = [this](int socket, std::string start) {
        const std::size_t cap = HttpClientLimits{}.maxBodySize;
        start.append((cap - start.size() + 2) % 3, ' ');
        server.StreamBody(socket, start, "剧", cap + MiB);
    };
    server.Route("/search_video/q_cutsearch", [this, streamPastTheCap](int socket, const std::string&) {
        streamPastTheCap(socket, SearchPageListing({server.Address("/show/plain")}));
    });
    server.Page("/search_video/q_cutdetail", SearchPageListing({server.Address("/show/cut")}));
    server.Page("/show/cut", ShowPageLinkingTo(server.Address("/detail/cut")));
    server.Route("/detail/cut", [streamPastTheCap](int socket, const std::string&) {
        streamPastTheCap(socket, DetailPageListing(VideoSiteHost, {{"c1", "第1集"}, {"c2", "第2集"}}));
    });

    // A connection reset in the middle of the body: what arrived before it is kept.
    server.Route("/search_video/q_reset", [this](int socket, const std::string&) {
        const std::string start = SearchPageListing({server.Address("/show/plain")}) + std::string(100'000, ' ');
        server.SendAll(socket, "HTTP/1.0 200 OK\r\nContent-Length: 400000\r\n\r\n" + start);
        std::this_thread::sleep_for(300ms);
        const linger reset{1, 0};
        setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    });

    // Bytes that are not text.
    server.Page("/search_video/q_badutf8",
                SearchPageListing({server.Address("/show/plain")}) + "\xFF\xFE caf\xC3 \xED\xA0\x80");
    server.Page("/search_video/q_nul", SearchPageListing({server.Address("/show/plain")}) + std::string(1, '\0') +
                                           SearchPageListing({server.Address("/show/after-nul")}));

    // One line of 10 MB with the show link at its end; the detail page is one 10 MB line too, ending in an episode
    // with a title of 1 MB.
    server.Page("/search_video/q_longline", std::string(10 * MiB, 'x') + ShowLinkLine(server.Address("/show/long")));
    server.Page("/show/long", ShowPageLinkingTo(server.Address("/detail/long")));
    server.Page("/detail/long",
                std::string(9 * MiB, 'x') + EpisodeLine(VideoSiteHost, "long1", std::string(1 * MiB, 'T')));

    // 100,000 left markers without a right one, on the search page (after one good link) and on a detail page.
    {
        std::string page = SearchPageListing({server.Address("/show/markers")});
        for (int i = 0; i < 100'000; ++i)
            page += "\t\t\t    <li><a href='x";
        server.Page("/search_video/q_markers", page);
        server.Page("/show/markers", ShowPageLinkingTo(server.Address("/detail/markers")));
        // Title markers first, so that no identifier marker has a right marker after it.
        std::string detail;
        for (int i = 0; i < 100'000; ++i)
            detail += ".html\" title=\"y";
        for (int i = 0; i < 100'000; ++i)
            detail += std::string("\t\t\t<li><a href=\"http://") + VideoSiteHost + "/v_show/id_x";
        server.Page("/detail/markers", detail);
    }

    // 100,000 episodes in one show.
    {
        std::vector<std::pair<std::string, std::string>> episodes;
        for (int i = 1; i <= 100'000; ++i)
            episodes.emplace_back("e" + std::to_string(i), "第" + std::to_string(i) + "集");
        server.Page("/search_video/q_episodes", SearchPageListing({server.Address("/show/many")}));
        server.Page("/show/many", ShowPageLinkingTo(server.Address("/detail/many")));
        server.Page("/detail/many", DetailPageListing(VideoSiteHost, episodes));
    }

    // More show links than a search follows, and more episodes than it lists: 20 shows of 100,000 episodes.
    {
        std::vector<std::string> links(MaxShowsFollowed + 200, server.Address("/show/plain"));
        server.Page("/search_video/q_manyshows", SearchPageListing(links));
        server.Page("/search_video/q_millions",
                    SearchPageListing(std::vector<std::string>(20, server.Address("/show/many"))));
    }

    // Show links that must not be followed as they are, then one good one.
    server.Page("/search_video/q_badlinks",
                SearchPageListing({server.Address("/show/ctl\x01x"), server.Address("/show/cr\rX-Injected: yes"),
                                   server.Address("/show/tab\tX-Tab: yes"),
                                   "javascript:fetch('" + server.Address("/show/from-script") + "')", fileAddress,
                                   "http://127.0.0.1 :" + std::to_string(server.Port()) + "/show/space-in-host",
                                   server.Address("/show/plain")}));

    const long normalEntries = 3; // two episodes and the separator
    const std::vector<HostileCase> cases = {
        {.term = "loop",
         .what = "a redirect loop gives up after the redirect limit",
         .entries = 0,
         .separators = 0,
         .notFound = true,
         .asked = {"/loop/a", "/loop/b"},
         .maxRequestsForTerm = 11,
         .ended = {HttpEnd::TooManyRedirects}},
        {.term = "tofile",
         .what = "a redirect to file: is not followed",
         .entries = 1 + normalEntries,
         .separators = 2,
         .asked = {"/show/redirect-to-file", "/show/plain"},
         .neverAsked = {"from-file"},
         .ended = {HttpEnd::RefusedScheme}},
        {.term = "gigabyte",
         .what = "a body of 1 GiB is cut at the client's cap",
         .entries = normalEntries,
         .separators = 1,
         .asked = {"/show/plain"},
         .maxPeakGrowthMiB = 400,
         .firstEntryHolds = "第1集",
         .ended = {HttpEnd::TooLarge}},
        {.term = "cutsearch",
         .what = "a cap inside a character keeps the search page before it",
         .entries = normalEntries,
         .separators = 1,
         .asked = {"/show/plain"},
         .maxPeakGrowthMiB = 400,
         .ended = {HttpEnd::TooLarge}},
        {.term = "cutdetail",
         .what = "a cap inside a character keeps the episodes before it",
         .entries = normalEntries,
         .separators = 1,
         .asked = {"/show/cut", "/detail/cut"},
         .maxPeakGrowthMiB = 400,
         .firstEntryHolds = "第1集",
         .ended = {HttpEnd::TooLarge}},
        {.term = "reset",
         .what = "a reset mid-body keeps what arrived",
         .entries = normalEntries,
         .separators = 1,
         .asked = {"/show/plain"},
         .ended = {HttpEnd::BrokenOff}},
        {.term = "badutf8",
         .what = "a page that is not UTF-8 yields nothing",
         .entries = 0,
         .separators = 0,
         .notFound = true,
         .neverAsked = {"/show/plain"}},
        {.term = "nul",
         .what = "a page is cut at its first zero byte",
         .entries = normalEntries,
         .separators = 1,
         .asked = {"/show/plain"},
         .neverAsked = {"after-nul"}},
        {.term = "longline",
         .what = "10 MB lines and a 1 MB title",
         .entries = 2,
         .separators = 1,
         .asked = {"/show/long", "/detail/long"},
         .firstEntryHolds = "TTTT",
         .minLongestEntry = 1 << 20},
        {.term = "markers",
         .what = "100,000 left markers without a right one",
         .entries = 1,
         .separators = 1,
         .asked = {"/show/markers", "/detail/markers"}},
        {.term = "episodes",
         .what = "100,000 episodes",
         .entries = 100'001,
         .separators = 1,
         .asked = {"/detail/many"},
         .firstEntryHolds = "第1集"},
        {.term = "manyshows",
         .what = "more show links than the show limit",
         .entries = MaxShowsFollowed * normalEntries,
         .separators = MaxShowsFollowed,
         .showPagesAsked = MaxShowsFollowed},
        {.term = "millions",
         .what = "2,000,000 episodes in 20 shows",
         .entries = MaxPlaylistEntries,
         .separators = 2,
         .showPagesAsked = 2},
        {.term = "badlinks",
         .what = "show links with control bytes, scripts, files and spaces",
         .entries = 6 + normalEntries,
         .separators = 7,
         .asked = {"/show/plain"},
         .neverAsked = {"X-Injected", "X-Tab", "from-script", "from-file", "space-in-host", "/show/ctl"},
         .ended = {HttpEnd::Unusable, HttpEnd::RefusedScheme}},
    };
    const auto start = std::chrono::steady_clock::now();
    for (const HostileCase& c : cases)
        Check(c);
    std::printf("all cases: %.1f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // The client stopped reading the big body long before its end.
    EXPECT_LT(server.BytesSent(), std::size_t{512} * MiB);
}

// A server that sends one byte every few seconds, and one that sends a few bytes a second for ever. The limits
// here are shortened so that the case stays quick; the program's own limits bound such a get the same way, only
// later.
TEST_F(HostileSearch, SlowServersAreGivenUpByTheClientsTimeLimits)
{
    const std::string body = SearchPageListing({server.Address("/show/plain")});
    server.Route("/search_video/q_drip",
                 [this, body](int socket, const std::string&) { Drip(server, socket, body, 3s); });
    server.Route("/search_video/q_trickle",
                 [this, body](int socket, const std::string&) { Drip(server, socket, body + body + body, 200ms); });

    HttpClientLimits lowSpeed;
    lowSpeed.lowSpeedTime = 2s;
    HttpClientLimits total;
    total.totalTimeout = 3s;
    const std::vector<HostileCase> cases = {
        {.term = "drip",
         .what = "one byte every 3 s: under the lowest speed",
         .entries = 0,
         .separators = 0,
         .notFound = true,
         .neverAsked = {"/show/plain"},
         .limits = lowSpeed,
         .ended = {HttpEnd::TooSlow}},
        {.term = "trickle",
         .what = "five bytes a second: above the lowest speed, stopped by the total time",
         .entries = 0,
         .separators = 0,
         .notFound = true,
         .neverAsked = {"/show/plain"},
         .limits = total,
         .ended = {HttpEnd::TooSlow}},
    };
    for (const HostileCase& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        Check(c);
        const auto took = std::chrono::steady_clock::now() - start;
        // Given up by the limit in question: not before it, and long before the body would have been complete.
        EXPECT_GE(took, c.term == "drip" ? 2s : 3s) << c.term;
        EXPECT_LT(took, 30s) << c.term;
    }
}

} // namespace
