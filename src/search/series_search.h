#pragma once

#include "common/site_configuration.h"
#include "common/text.h"

// The series search without its windows: the pages it fetches, the texts it takes out of them and the
// playlist entries it makes. The menu command (search_command.h) puts the input box and the list box around it.

// What the search needs from outside the program's own logic.
class SearchSurroundings
{
public:
    virtual ~SearchSurroundings() = default;
    // One blocking HTTP get: the response body, or empty bytes when the get fails; an empty address gives
    // empty bytes without a request.
    virtual Bytes Get(const Text& address) = 0;
    virtual void ClearPlaylist() = 0;
    virtual void AppendToPlaylist(const Text& entry) = 0;
    // Called once, after the playlist was emptied, when the search page lists no show.
    virtual void ShowNotFound(const Text& message) = 0;
};

// "http://" + host + "/search_video/q_" + the encoded term, with nothing after the term.
Text SearchAddress(const Text& searchSiteHost, const Text& term);

// An episode's playlist entry: title + "| |播放地址| |" + the player address of the episode.
Text PlaylistItem(const Text& title, const Text& episodeId, const Text& playerHost);

// The entry that ends each show's episodes.
const Text& PlaylistSeparator();

// Gets the address, converts the body from UTF-8 to GB18030 (all or nothing) and stores the text up to its
// first zero byte in PageText.
void FetchPageText(SearchSurroundings& surroundings, const Text& address);

// Searches for SearchTerm on the given sites and rebuilds the playlist from the pages found: 1 + 2n gets for
// n shows, one after another; one entry per episode identifier and one separator per show.
void SearchForSeries(const SiteConfiguration& sites, SearchSurroundings& surroundings);
