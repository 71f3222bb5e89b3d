#pragma once

#include "common/site_configuration.h"
#include "common/text.h"

#include <chrono>

// The series search without its windows: the pages it fetches, the texts it takes out of them and the
// playlist entries it makes. The menu command (search_command.h) puts the input box and the list box around it.

// What the search needs from outside the program's own logic.
class SearchSurroundings
{
public:
    virtual ~SearchSurroundings() = default;
    // One HTTP get: the response body, or empty bytes when the get fails or is cancelled; an empty address
    // gives empty bytes without a request.
    virtual Bytes Get(const Text& address) = 0;
    virtual void ClearPlaylist() = 0;
    virtual void AppendToPlaylist(const Text& entry) = 0;
    // Called once, after the playlist was emptied, when the search page lists no show.
    virtual void ShowNotFound(const Text& message) = 0;
    // True once the user has cancelled the search: it ends at once, keeping the entries made so far and showing
    // no message.
    virtual bool Cancelled() { return false; }
    // Told once, before the first get: the time by which the search ends. Gets still running then may be
    // abandoned.
    virtual void SearchEndsBy(std::chrono::steady_clock::time_point) {}
    // The time that the search's deadline is measured in.
    virtual std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }
};

// Bounds of one search, far beyond any real series, so that a site cannot hold the program or fill its memory
// for as long as it likes; what lies beyond them is left out and the search ends with what it has.
// Shows followed: a long-running series lists a few dozen seasons and versions.
inline constexpr int MaxShowsFollowed = 1000;
// Playlist entries, separators included: a thousand episodes each for two hundred shows.
inline constexpr int MaxPlaylistEntries = 200'000;
// From the first get on: 2 gets per show, each of which may take up to two minutes on a slow site, would
// otherwise add up to days.
inline constexpr std::chrono::minutes SearchDeadline{10};

// "http://" + host + "/search_video/q_" + the encoded term, with nothing after the term.
Text SearchAddress(const Text& searchSiteHost, const Text& term);

// Gets the address, converts the body from UTF-8 to GB18030 (all or nothing) and stores the text up to its
// first zero byte in PageText.
void FetchPageText(SearchSurroundings& surroundings, const Text& address);

// The work of the menu command SearchSeries without its windows: searches for SearchTerm on the given sites and
// rebuilds the playlist through surroundings from the pages found: 1 + 2n gets for n shows, one after another; one
// entry per episode identifier and one separator per show. Stops following shows at MaxShowsFollowed, at
// MaxPlaylistEntries entries, and once SearchDeadline has passed. A search that is cancelled, or whose deadline
// passes, while it gets a show's pages leaves that show out.
void FillPlaylistFromSearch(const SiteConfiguration& sites, SearchSurroundings& surroundings);
