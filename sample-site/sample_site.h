#pragma once

#include "catalogue.h"
#include "pages.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SampleSiteOptions
{
    std::string videoSiteHost; // written in the detail pages' episode links; empty: this site's own host
    std::string playerHost;    // written in the episode pages' player addresses; empty: this site's own host
    std::string logPath;       // each request's target is appended to this file as one line; empty: none
    SampleCatalogue catalogue; // the series served; empty: the built-in catalogue
    bool silentMovies = false; // player movies without their tone, for checking what is heard
    unsigned episodeSeconds = PlayerMovieSeconds; // how long each player movie plays
    // A folder of episode files made elsewhere: every episode's player address, and each file beside it that its
    // movie or page asks for, is answered with the folder's file of that name (v.swf for the player address).
    std::string episodeFiles;
};

// The sample video site, served on 127.0.0.1 from a thread of its own:
//   /search_video/q_<term>             search page listing the shows of each series whose name holds the term
//   /show_page/id_<show>.html          show page, with the link to the detail page (or without one)
//   /show_detail/id_<show>.html        detail page listing the show's episodes
//   /v_show/id_<episode>.html          episode page embedding the player
//   /player.php/sid/<episode>/v.swf    the player movie: an animation of episodeSeconds naming the episode in
//                                      its metadata, with a 440 Hz tone unless the site has silentMovies; or,
//                                      with episodeFiles, that folder's v.swf
//   /player.php/sid/<episode>/<name>   with episodeFiles only: that folder's file of the name
//   /                                  the mobile home page
//   /donate                            the donation page
// Anything else is answered with status 404 and a small page.
class SampleSite
{
public:
    explicit SampleSite(SampleSiteOptions options = {});
    ~SampleSite();
    SampleSite(const SampleSite&) = delete;
    SampleSite& operator=(const SampleSite&) = delete;

    // Listens on 127.0.0.1 at the port, or at a free one for 0; false when it cannot listen or has started.
    bool Start(int port = 0);
    // Waits for the requests being served; the site can be started again afterwards.
    void Stop();
    int Port() const;
    // "127.0.0.1:<port>": the host a build of the player pointed at this site uses.
    std::string Host() const;
    // The request targets received since the last Start, in order of arrival; kept after Stop.
    std::vector<std::string> RequestLog() const;

private:
    struct Server;
    SampleSiteOptions options_;
    std::unique_ptr<Server> server_;
    mutable std::mutex logMutex_;
    std::vector<std::string> log_;
};
