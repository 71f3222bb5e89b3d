/*
 * Tests FillPlaylistFromSearch against FakeSurroundings, which serves fixed pages by address and
 * logs every get and every playlist change in order. The search clears the playlist and gets the
 * search page for the encoded SearchTerm. For each show link it gets the show page and then the
 * detail page that page links to, and appends one entry per episode followed by a separator. The
 * tests check that call order, what PageText holds between gets, the not-found message, and the
 * limits on shows, entries, time and cancellation. SetUp sets both globals and TearDown releases
 * them, since the search reads and writes them.
 */
#include "common/code_page.h"
#include "search/series_search.h"
#include "shell/program_state.h"
#include "support/site_pages.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

// Tests write texts in UTF-8; the program's Text is GB18030.
Text T(const std::string& utf8)
{
    // Converts the UTF-8 text to Text's GB18030 form.
    return TextFromUtf8(utf8);
}

const std::string SearchHost = "search.test";
const std::string VideoHost = "v.video.test";
const std::string PlayerHost = "player.test";
const std::string Site = "http://site.test";

// Only the three hosts are set; the search builds its addresses from them.
SiteConfiguration TestSites()
{
    SiteConfiguration sites;
    sites.searchSiteHost = Text(SearchHost);
    sites.videoSiteHost = Text(VideoHost);
    sites.playerHost = Text(PlayerHost);
    return sites;
}

// The row expected for an episode: the same shape PlaylistItem writes, with PlayerHost as the
// host.
std::string Entry(const std::string& title, const std::string& id)
{
    return title + "| |播放地址| |http://" + PlayerHost + "/player.php/sid/" + id + "/v.swf";
}

// Serves a fixed set of pages and records, in order, every get and every change to the playlist, in UTF-8.
class FakeSurroundings : public SearchSurroundings
{
public:
    // pages_ maps exact address strings to page bytes. An address not in the map gives empty
    // bytes, which is how a failed get appears to the search.
    explicit FakeSurroundings(std::map<std::string, std::string> pages) : pages_(std::move(pages)) {}

    Bytes Get(const Text& address) override
    {
        // The clock advances before the page is returned, so after n gets Now reads n times
        // timePerGet.
        now_ += timePerGet;
        gets.push_back(address.Str());
        // PageText is logged as each get begins, so tests can see what the search stored between
        // gets.
        pageTextAtGets.push_back(PageText.Str());
        events.push_back("get " + address.Str());
        const auto page = pages_.find(address.Str());
        return page == pages_.end() ? Bytes() : page->second;
    }
    void ClearPlaylist() override
    {
        events.push_back("clear");
        entries.clear();
    }
    void AppendToPlaylist(const Text& entry) override
    {
        events.push_back("append");
        entries.push_back(TextToUtf8(entry));
    }
    void ShowNotFound(const Text& message) override
    {
        events.push_back("not found");
        messages.push_back(TextToUtf8(message));
    }
    std::chrono::steady_clock::time_point Now() override { return now_; }
    // Cancelled is true once the number of gets recorded reaches cancelDuringGet. With 2, for
    // example, it reads true as soon as the second get has been logged, so that get counts but its
    // result is not used.
    bool Cancelled() override { return cancelDuringGet > 0 && static_cast<int>(gets.size()) >= cancelDuringGet; }
    void SearchEndsBy(std::chrono::steady_clock::time_point deadline) override
    {
        // The deadline must be told before any get; it is kept for the test to compare.
        EXPECT_TRUE(gets.empty());
        endsBy = deadline;
    }

    std::chrono::seconds timePerGet{0}; // how long each get takes on the fake clock
    int cancelDuringGet = 0;            // the user cancels while this get (counted from 1) runs; 0: never
    std::chrono::steady_clock::time_point endsBy;

    // gets holds only addresses; events interleaves the gets with clear, append and not found in
    // call order.
    std::vector<std::string> gets;
    std::vector<std::string> pageTextAtGets; // PageText as each get began
    std::vector<std::string> events;
    std::vector<std::string> entries;
    std::vector<std::string> messages;

private:
    std::map<std::string, std::string> pages_;
    std::chrono::steady_clock::time_point now_;
};

class SeriesSearch : public testing::Test
{
protected:
    void SetUp() override
    {
        // PageText starts with stale text so the tests can see the search overwrite it.
        SearchTerm = T("天龙");
        PageText = Text("left over");
    }
    // Emptying both globals keeps one test's term or page from reaching the next.
    void TearDown() override { ReleaseGlobals(); }

    // The term from SetUp, as UTF-8 bytes in percent escapes, follows the search path.
    const std::string searchAddress = "http://" + SearchHost + "/search_video/q_%E5%A4%A9%E9%BE%99";
};

TEST_F(SeriesSearch, TwoShowsWithThreeAndZeroEpisodesGiveEntriesThenTwoSeparators)
{
    const std::string detail1 = EpisodeLine(VideoHost, "a1", "第1集") + EpisodeLine(VideoHost, "a2", "第2集") +
                                EpisodeLine(VideoHost, "a3", "第3集");
    // Show 2's detail page has no episode lines, so it contributes only its separator.
    FakeSurroundings site({
        {searchAddress, SearchPageListing({Site + "/show/1", Site + "/show/2"})},
        {Site + "/show/1", ShowPageLinkingTo(Site + "/detail/1")},
        {Site + "/detail/1", detail1},
        {Site + "/show/2", ShowPageLinkingTo(Site + "/detail/2")},
        {Site + "/detail/2", "<p>暂无剧集</p>\n"},
    });
    FillPlaylistFromSearch(TestSites(), site);

    // 1 + 2n gets, strictly in page order, and the list emptied before the first.
    EXPECT_THAT(site.events, ElementsAre("clear", "get " + searchAddress, "get " + Site + "/show/1",
                                         "get " + Site + "/detail/1", "append", "append", "append", "append",
                                         "get " + Site + "/show/2", "get " + Site + "/detail/2", "append"));
    // Show 1 gives three entries and its separator. Show 2's separator follows directly because
    // show 2 had no episodes.
    EXPECT_THAT(site.entries,
                ElementsAre(Entry("第1集", "a1"), Entry("第2集", "a2"), Entry("第3集", "a3"), "\r\n", "\r\n"));
    EXPECT_THAT(site.messages, IsEmpty());
    // Between the two gets of a show, PageText holds the detail address; afterwards the last page fetched.
    EXPECT_EQ(site.pageTextAtGets[2], Site + "/detail/1");
    EXPECT_EQ(site.pageTextAtGets[4], Site + "/detail/2");
    // After the search, PageText holds the last page fetched, converted, and SearchTerm is left
    // unchanged.
    EXPECT_EQ(TextToUtf8(PageText), "<p>暂无剧集</p>\n");
    EXPECT_EQ(TextToUtf8(SearchTerm), "天龙");
}

struct DetailPageCase
{
    const char* name;
    std::string page;
    std::vector<std::string> entries; // before the separator
};

TEST_F(SeriesSearch, DetailPageGivesOneEntryPerIdentifierPairedByPosition)
{
    // Titles and identifiers are found separately and paired by position. In the third case the
    // middle line gives identifier a2 but no title, so a2 takes T3 and a3 gets an empty title. In
    // the fifth case the host acts as a pattern: the host ending in "tesx" gives no entry.
    const DetailPageCase cases[] = {
        {"titles and identifiers paired in order",
         EpisodeLine(VideoHost, "a1", "T1") + EpisodeLine(VideoHost, "a2", "T2"),
         {Entry("T1", "a1"), Entry("T2", "a2")}},
        {"a title is taken as it stands", EpisodeLine(VideoHost, "x", "A| |B &amp; C"), {Entry("A| |B &amp; C", "x")}},
        {"fewer titles than identifiers: the last identifiers get empty titles",
         EpisodeLine(VideoHost, "a1", "T1") + "\t\t\t<li><a href=\"http://" + VideoHost +
             "/v_show/id_a2.html\" title=\"T2\">\n" + EpisodeLine(VideoHost, "a3", "T3"),
         {Entry("T1", "a1"), Entry("T3", "a2"), Entry("", "a3")}},
        {"surplus titles are not used",
         EpisodeLine(VideoHost, "a1", "T1") + ".html\" title=\"T9\" charset=\"\n",
         {Entry("T1", "a1")}},
        {"a full stop in the host matches any character",
         EpisodeLine("vXvideo-test", "a1", "T1") + EpisodeLine("v.vidEo.test", "a2", "T2") +
             EpisodeLine("v.video.tesx", "a3", "T3"),
         {Entry("T1", "a1"), Entry("T2", "a2")}},
        {"one invalid UTF-8 byte empties the whole page",
         EpisodeLine(VideoHost, "a1", "T1") + "\xff" + EpisodeLine(VideoHost, "a2", "T2"),
         {}},
        {"a UTF-8 sequence cut off at the end empties the page", EpisodeLine(VideoHost, "a1", "T1") + "\xe5\xa4", {}},
        {"a zero byte cuts the page",
         EpisodeLine(VideoHost, "a1", "T1") + std::string(1, '\0') + EpisodeLine(VideoHost, "a2", "T2"),
         {Entry("T1", "a1")}},
        {"no episode markers", "<p>暂无剧集</p>", {}},
    };
    for (const DetailPageCase& c : cases) {
        // Each case has one show, so there are always three gets and one closing separator, even
        // when the detail page yields nothing.
        FakeSurroundings site({
            {searchAddress, SearchPageListing({Site + "/show/1"})},
            {Site + "/show/1", ShowPageLinkingTo(Site + "/detail/1")},
            {Site + "/detail/1", c.page},
        });
        FillPlaylistFromSearch(TestSites(), site);
        std::vector<std::string> expected = c.entries;
        expected.push_back("\r\n");
        EXPECT_THAT(site.entries, ElementsAreArray(expected)) << c.name;
        EXPECT_EQ(site.gets.size(), 3u) << c.name;
        EXPECT_THAT(site.messages, IsEmpty()) << c.name;
    }
}

TEST_F(SeriesSearch, ShowPageWithoutDetailLinkGivesEmptyDetailAddressAndOnlyASeparator)
{
    FakeSurroundings site({
        {searchAddress, SearchPageListing({Site + "/show/1", Site + "/show/2"})},
        {Site + "/show/1", "<div class=\"extend\">详情即将发布</div>\n"},
        {Site + "/show/2", ShowPageLinkingTo(Site + "/detail/2")},
        {Site + "/detail/2", EpisodeLine(VideoHost, "b1", "B1")},
    });
    // Show 1 has no detail link, yet a get is still made with an empty address. It returns empty
    // bytes, so that show adds only its separator.
    FillPlaylistFromSearch(TestSites(), site);
    // The get makes no request for the empty address and yields empty bytes (see the end-to-end test).
    EXPECT_THAT(site.gets, ElementsAre(searchAddress, Site + "/show/1", "", Site + "/show/2", Site + "/detail/2"));
    EXPECT_THAT(site.entries, ElementsAre("\r\n", Entry("B1", "b1"), "\r\n"));
}

TEST_F(SeriesSearch, ShowLinksAreTakenFromTheSearchPageUpToItsFirstZeroByte)
{
    FakeSurroundings site(std::map<std::string, std::string>{
        {searchAddress,
         SearchPageListing({Site + "/show/1"}) + std::string(1, '\0') + SearchPageListing({Site + "/show/2"})},
    });
    // The zero byte ends the search page, so show 2 is never seen. /show/1 is not served, so its
    // detail address comes out empty.
    FillPlaylistFromSearch(TestSites(), site);
    EXPECT_THAT(site.gets, ElementsAre(searchAddress, Site + "/show/1", ""));
    EXPECT_THAT(site.messages, IsEmpty());
}

struct NotFoundCase
{
    const char* name;
    bool served; // false: the get fails
    std::string page;
    std::string pageText; // what PageText keeps of the search page
};

TEST_F(SeriesSearch, NotFoundMessageFollowsTheEmptiedListExactlyWhenNoShowLinkIsFound)
{
    const NotFoundCase cases[] = {
        {"a page without show links", true, "<p>没有找到</p>\n", "<p>没有找到</p>\n"},
        {"a failed get", false, "", ""},
        {"a page that is not UTF-8", true, SearchPageListing({Site + "/show/1"}) + "\xc3(", ""},
        {"a show link with the wrong indent", true, "\t\t<li><a href='x' site='youku' _log_cate=\"",
         "\t\t<li><a href='x' site='youku' _log_cate=\""},
    };
    for (const NotFoundCase& c : cases) {
        std::map<std::string, std::string> pages;
        // An address left out of the map returns empty bytes, which is how a failed get appears.
        if (c.served)
            pages[searchAddress] = c.page;
        FakeSurroundings site(pages);
        FillPlaylistFromSearch(TestSites(), site);
        EXPECT_THAT(site.events, ElementsAre("clear", "get " + searchAddress, "not found")) << c.name;
        EXPECT_THAT(site.messages, ElementsAre("对不起，没有找到此电视剧")) << c.name;
        EXPECT_EQ(TextToUtf8(PageText), c.pageText) << c.name;
    }
}

TEST_F(SeriesSearch, SearchAddressEndsWithTheEncodedTermEvenWhenItIsEmpty)
{
    // An empty term still gives the fixed prefix ending in "q_", and a space is encoded as %20.
    // Nothing is served, so the search page is the only get.
    const std::pair<std::string, std::string> cases[] = {
        {"", "http://search.test/search_video/q_"},
        {"24小时 a", "http://search.test/search_video/q_24%E5%B0%8F%E6%97%B6%20a"},
    };
    for (const auto& [term, address] : cases) {
        SearchTerm = T(term);
        FakeSurroundings site(std::map<std::string, std::string>{});
        FillPlaylistFromSearch(TestSites(), site);
        EXPECT_THAT(site.gets, ElementsAre(address)) << term;
    }
}

} // namespace

namespace {

// A site of `shows` shows, each with `episodes` episodes on its detail page.
std::map<std::string, std::string> SiteWithShows(const std::string& searchAddress, int shows, int episodes)
{
    std::vector<std::string> showAddresses;
    std::map<std::string, std::string> pages;
    std::string detail;
    // Every detail page is the same, with identifiers e1 to eN, so the entries repeat from show to
    // show.
    for (int e = 1; e <= episodes; ++e)
        detail += EpisodeLine(VideoHost, "e" + std::to_string(e), "第" + std::to_string(e) + "集");
    for (int i = 1; i <= shows; ++i) {
        const std::string number = std::to_string(i);
        showAddresses.push_back(Site + "/show/" + number);
        pages[Site + "/show/" + number] = ShowPageLinkingTo(Site + "/detail/" + number);
        pages[Site + "/detail/" + number] = detail;
    }
    // The search page lists the shows in number order.
    pages[searchAddress] = SearchPageListing(showAddresses);
    return pages;
}

long Separators(const std::vector<std::string>& entries)
{
    // Counts separator rows; each kept show ends with exactly one.
    return std::count(entries.begin(), entries.end(), "\r\n");
}

TEST_F(SeriesSearch, StopsFollowingShowsAtTheShowLimit)
{
    // MaxShowsFollowed + 5 shows are listed, but only the first MaxShowsFollowed are followed,
    // each with two gets after the search page. The last get is therefore the detail page of the
    // limit show.
    FakeSurroundings site(SiteWithShows(searchAddress, MaxShowsFollowed + 5, 1));
    FillPlaylistFromSearch(TestSites(), site);
    EXPECT_EQ(site.gets.size(), 1u + 2u * MaxShowsFollowed);
    EXPECT_EQ(site.gets.back(), Site + "/detail/" + std::to_string(MaxShowsFollowed));
    EXPECT_EQ(Separators(site.entries), MaxShowsFollowed);
}

TEST_F(SeriesSearch, StopsFillingThePlaylistAtTheEntryLimitWithTheShowsSeparator)
{
    // Each show has three fifths of the limit in episodes, so the second show overflows. It is cut
    // short but still ends with its separator, filling the list exactly. With a limit of 100, for
    // example: 60 entries, a separator at index 60, 38 entries, then a separator at index 99.
    const int episodes = MaxPlaylistEntries * 3 / 5;
    FakeSurroundings site(SiteWithShows(searchAddress, 3, episodes));
    FillPlaylistFromSearch(TestSites(), site);
    ASSERT_EQ(static_cast<int>(site.entries.size()), MaxPlaylistEntries);
    EXPECT_EQ(site.entries[episodes], "\r\n");
    EXPECT_EQ(site.entries.back(), "\r\n");
    EXPECT_EQ(Separators(site.entries), 2);
    // The third show is not fetched at all.
    EXPECT_EQ(site.gets.size(), 5u);
}

TEST_F(SeriesSearch, EndsWithWhatItHasOnceTheDeadlineHasPassed)
{
    // Twenty shows of two episodes, each get taking one minute on the clock.
    FakeSurroundings site(SiteWithShows(searchAddress, 20, 2));
    site.timePerGet = std::chrono::minutes(1);
    FillPlaylistFromSearch(TestSites(), site);
    // The deadline is told before the first get.
    EXPECT_EQ(site.endsBy, std::chrono::steady_clock::time_point() + SearchDeadline);
    // The search page at minute 1, then two gets a show: the fourth show ends at minute 9, the fifth at minute 11,
    // past the deadline, and is left out.
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(SearchDeadline).count();
    EXPECT_EQ(static_cast<long>(site.gets.size()), 1 + 2 * (minutes / 2));
    EXPECT_EQ(Separators(site.entries), minutes / 2 - 1);
    // Each kept show adds three rows, two episodes and its separator; the show whose gets end past
    // the deadline adds none.
    EXPECT_EQ(site.entries.size(), 3u * (minutes / 2 - 1));
    EXPECT_THAT(site.messages, IsEmpty());
}

TEST_F(SeriesSearch, ACancelledSearchStopsGettingKeepsWholeShowsAndSaysNothing)
{
    struct Case
    {
        int cancelDuringGet;
        std::size_t entries; // the first show has two episodes and its separator
    };
    // Cancelling during any of the first three gets (the search page, show 1, detail 1) keeps
    // nothing. Even after its detail page has arrived, show 1 is dropped if that get saw the
    // cancel. From the fourth get on, show 1's two episodes and its separator are kept. In each
    // case the gets stop at the one that saw the cancel.
    for (const Case c : {Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{4, 3}, Case{5, 3}}) {
        SCOPED_TRACE(c.cancelDuringGet);
        FakeSurroundings site(SiteWithShows(searchAddress, 3, 2));
        site.cancelDuringGet = c.cancelDuringGet;
        FillPlaylistFromSearch(TestSites(), site);
        EXPECT_EQ(static_cast<int>(site.gets.size()), c.cancelDuringGet);
        EXPECT_EQ(site.entries.size(), c.entries);
        EXPECT_THAT(site.messages, IsEmpty());
    }
}

} // namespace
