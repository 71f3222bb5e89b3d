/*
 * Runs the series search against a local sample site, then checks the HTTP requests the site
 * received and the playlist the search filled. ListSurroundings stands in for the windows: gets go
 * over real HTTP, while playlist entries and not-found messages are collected as UTF-8 strings.
 * Each case sets the global SearchTerm and calls FillPlaylistFromSearch with a fresh
 * ListSurroundings. It then compares the part of the site's request log added during that call
 * with the expected targets.
 */
#include "common/code_page.h"
#include "platform/net/http_client.h"
#include "sample_site.h"
#include "search/series_search.h"
#include "shell/program_state.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

// The program's surroundings but for the windows: real gets, a list kept here.
class ListSurroundings : public SearchSurroundings
{
public:
    // Only the body of the response is handed to the search; the status and headers are dropped.
    Bytes Get(const Text& address) override { return HttpGet(address).body; }
    void ClearPlaylist() override { entries.clear(); }
    void AppendToPlaylist(const Text& entry) override { entries.push_back(TextToUtf8(entry)); }
    void ShowNotFound(const Text& message) override { messages.push_back(TextToUtf8(message)); }

    std::vector<std::string> entries;
    std::vector<std::string> messages;
};

struct SiteCase
{
    std::string term;
    std::vector<std::string> requests; // the targets the site receives, in order
    int episodes;                      // entries before the separators
    int separators;
    std::string firstEntry;
};

TEST(SeriesSearchOnSampleSite, MakesOneSearchAndTwoGetsPerShowInOrder)
{
    SampleSiteOptions options;
    options.videoSiteHost = "v.sample.test";
    options.playerHost = "player.sample.test";
    SampleSite site(options);
    ASSERT_TRUE(site.Start());
    SiteConfiguration sites;
    sites.searchSiteHost = Text(site.Host());
    sites.videoSiteHost = Text("v.sample.test");
    sites.playerHost = Text("player.sample.test");

    const SiteCase cases[] = {
        {"24小时",
         {"/search_video/q_24%E5%B0%8F%E6%97%B6", "/show_page/id_hours1.html", "/show_detail/id_hours1.html",
          "/show_page/id_hours2.html", "/show_detail/id_hours2.html"},
         24,
         2,
         "24小时 第1集| |播放地址| |http://player.sample.test/player.php/sid/hours1e001/v.swf"},
        // The second show has no detail link: its empty detail address reaches no server.
        {"红楼梦",
         {"/search_video/q_%E7%BA%A2%E6%A5%BC%E6%A2%A6", "/show_page/id_honglou1987.html",
          "/show_detail/id_honglou1987.html", "/show_page/id_honglou2010.html"},
         36,
         2,
         "红楼梦 第1集| |播放地址| |http://player.sample.test/player.php/sid/honglou1987e001/v.swf"},
        {"", {"/search_video/q_"}, 0, 0, ""},
        {"三国演义", {"/search_video/q_%E4%B8%89%E5%9B%BD%E6%BC%94%E4%B9%89"}, 0, 0, ""},
    };
    for (const SiteCase& c : cases) {
        // The site's log still holds the requests of earlier cases, so only entries past this size
        // belong to this search.
        const std::size_t logStart = site.RequestLog().size();
        SearchTerm = TextFromUtf8(c.term);
        ListSurroundings surroundings;
        // A stale entry from an earlier search. The size check below passes only if the search
        // cleared the playlist first: for the empty term it expects 0 entries, not 1.
        surroundings.entries = {"from an earlier search"};
        FillPlaylistFromSearch(sites, surroundings);

        const std::vector<std::string> log = site.RequestLog();
        EXPECT_THAT(std::vector(log.begin() + static_cast<std::ptrdiff_t>(logStart), log.end()),
                    ElementsAreArray(c.requests))
            << c.term;
        // ASSERT rather than EXPECT keeps the indexing below in range. For "24小时" that is 24 + 2 =
        // 26 entries, with the last two being "\r\n".
        ASSERT_EQ(surroundings.entries.size(), static_cast<std::size_t>(c.episodes + c.separators)) << c.term;
        for (int i = 0; i < c.separators; ++i) {
            EXPECT_EQ(surroundings.entries[surroundings.entries.size() - 1 - static_cast<std::size_t>(i)], "\r\n");
        }
        if (c.episodes > 0) {
            EXPECT_EQ(surroundings.entries.front(), c.firstEntry) << c.term;
        }
        // A search that finds no show leaves no separators and must show the not-found message
        // exactly once. A search that finds shows must show no message.
        if (c.separators == 0) {
            EXPECT_THAT(surroundings.messages, ElementsAreArray({"对不起，没有找到此电视剧"})) << c.term;
        } else {
            EXPECT_THAT(surroundings.messages, IsEmpty()) << c.term;
        }
    }
    site.Stop();
    ReleaseGlobals();
}

} // namespace
