#include "search/series_search.h"

#include "common/code_page.h"
#include "search/extraction.h"
#include "search/search_term_encoding.h"
#include "shell/playlist_entry.h"
#include "shell/program_state.h"

#include <algorithm>

namespace {

// The markers around the texts taken from the pages. They are regular-expression pieces used as they are:
// the full stops, VideoSiteHost's included, match any character.
struct Markers
{
    Text showLeft{"\t\t\t    <li><a href='"};
    Text showRight{"' site='youku' _log_cate=\""};
    Text detailLeft{"<div class=\"extend\"><a href=\""};
    Text detailRight = TextFromUtf8("\" target=\"_blank\">详情</a></div>");
    Text titleLeft{".html\" title=\""};
    Text titleRight{"\" charset=\""};
};

const Markers& PageMarkers()
{
    static const Markers markers;
    return markers;
}

Text EpisodeIdLeft(const Text& videoSiteHost)
{
    return Text("\t\t\t<li><a href=\"http://") + videoSiteHost + Text("/v_show/id_");
}

} // namespace

Text SearchAddress(const Text& searchSiteHost, const Text& term)
{
    return Text("http://") + searchSiteHost + Text("/search_video/q_") + EncodeSearchTerm(term);
}

void FetchPageText(SearchSurroundings& surroundings, const Text& address)
{
    Bytes body = surroundings.Get(address);
    body = Utf8ToGb18030(body);
    PageText = Text(body);
}

void FillPlaylistFromSearch(const SiteConfiguration& sites, SearchSurroundings& surroundings)
{
    const Markers& markers = PageMarkers();
    const Text episodeIdLeft = EpisodeIdLeft(sites.videoSiteHost);

    surroundings.ClearPlaylist();
    const auto deadline = surroundings.Now() + SearchDeadline;
    surroundings.SearchEndsBy(deadline);
    FetchPageText(surroundings, SearchAddress(sites.searchSiteHost, SearchTerm));
    if (surroundings.Cancelled())
        return;

    TextArray showLinks;
    ExtractAll(markers.showLeft, markers.showRight, PageText, showLinks);

    TextArray episodeIds;
    TextArray episodeTitles;
    const int n = std::min(showLinks.Count(), MaxShowsFollowed);
    int entries = 0;
    for (int i = 1; i <= n && entries < MaxPlaylistEntries && surroundings.Now() < deadline; ++i) {
        FetchPageText(surroundings, showLinks.Item(i));
        PageText = ExtractFirst(markers.detailLeft, markers.detailRight, PageText);
        // An empty detail address is a get that makes no request and yields an empty page.
        if (!surroundings.Cancelled())
            FetchPageText(surroundings, Text(PageText));
        // Pages cut short by a cancel or by the deadline would make a show without its episodes.
        if (surroundings.Cancelled() || surroundings.Now() >= deadline)
            return;
        ExtractAll(episodeIdLeft, markers.titleLeft, PageText, episodeIds);
        ExtractAll(markers.titleLeft, markers.titleRight, PageText, episodeTitles);

        // The show's separator always fits: the last episode entry may take only the place before it.
        const int m = std::min(episodeIds.Count(), MaxPlaylistEntries - entries - 1);
        for (int j = 1; j <= m; ++j) {
            // A detail page can list fewer titles than identifiers; every episode still gets its entry.
            const Text& title = j <= episodeTitles.Count() ? episodeTitles.Item(j) : Text();
            surroundings.AppendToPlaylist(PlaylistItem(title, episodeIds.Item(j), sites.playerHost));
        }
        surroundings.AppendToPlaylist(PlaylistSeparator());
        entries += m + 1;
        episodeIds.Clear();
        episodeTitles.Clear();
    }

    if (showLinks.Count() == 0)
        surroundings.ShowNotFound(TextFromUtf8("对不起，没有找到此电视剧"));
}
