#include "sample_site.h"

#include "pages.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <sys/socket.h>
#include <thread>

#include <httplib.h>

// Per-run state that the handlers capture by reference; it must outlive the listening thread.
struct SampleSite::Server
{
    httplib::Server http;
    std::thread thread;
    int port = 0;
    SiteHosts hosts;
    SampleCatalogue catalogue;
    bool silentMovies = false;
    unsigned episodeSeconds = PlayerMovieSeconds;
    std::string episodeFiles;
    std::ofstream logFile;
};

namespace {

void Answer(httplib::Response& response, const std::optional<std::string>& page)
{
    // 200 with the page, or 404 with the not-found page.
    response.status = page ? 200 : 404;
    response.set_content(page ? *page : NotFoundPage(), "text/html; charset=utf-8");
}

// The file's bytes, typed by its name's ending as a web server types them, but a page as a page whatever its name (as
// a site serves its HTML5 player at the movie's old address); status 404 for a file not there.
void AnswerWithFile(httplib::Response& response, const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        response.status = 404;
        return;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // With no dot, rfind gives npos and npos + 1 wraps to 0, so the whole path becomes the ending.
    const std::string ending = path.substr(path.rfind('.') + 1);
    // rfind at position 0 is a prefix test: true only when the bytes start with "<!DOCTYPE html".
    const bool page = bytes.rfind("<!DOCTYPE html", 0) == 0;
    const char* type = page               ? "text/html; charset=utf-8"
                       : ending == "swf"  ? "application/x-shockwave-flash"
                       : ending == "flv"  ? "video/x-flv"
                       : ending == "mp4"  ? "video/mp4"
                       : ending == "html" ? "text/html; charset=utf-8"
                                          : "application/octet-stream";
    response.set_content(bytes, type);
}

} // namespace

SampleSite::SampleSite(SampleSiteOptions options) : options_(std::move(options)) {}

SampleSite::~SampleSite()
{
    Stop();
}

bool SampleSite::Start(int port)
{
    // A site that is already running refuses a second Start instead of binding again.
    if (server_) {
        return false;
    }
    auto server = std::make_unique<Server>();
    // The port can be taken again at once after a stop, but not shared with another server listening on it.
    server->http.set_socket_options([](int socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Port 0 lets the library pick a free port; a failed explicit bind gives -1. Both are caught
    // by the check below.
    server->port = port == 0 ? server->http.bind_to_any_port("127.0.0.1")
                             : (server->http.bind_to_port("127.0.0.1", port) ? port : -1);
    if (server->port <= 0) {
        // On any failure, the local unique_ptr destroys the unstarted server and server_ stays
        // empty.
        return false;
    }
    if (!options_.logPath.empty()) {
        server->logFile.open(options_.logPath);
        if (!server->logFile) {
            return false;
        }
    }
    // An empty catalogue in the options means the built-in one, copied into the server.
    server->catalogue = options_.catalogue.empty() ? BuiltInSampleCatalogue() : options_.catalogue;
    server->silentMovies = options_.silentMovies;
    server->episodeSeconds = options_.episodeSeconds;
    server->episodeFiles = options_.episodeFiles;
    const std::string own = "127.0.0.1:" + std::to_string(server->port);
    // Each host defaults to the server's own address, so every link in the pages leads back here
    // unless a host was given.
    server->hosts = {own, options_.videoSiteHost.empty() ? own : options_.videoSiteHost,
                     options_.playerHost.empty() ? own : options_.playerHost};

    {
        const std::lock_guard lock(logMutex_);
        // Cleared on each Start, so RequestLog shows only the current run's requests.
        log_.clear();
    }
    Server& s = *server;
    // Logged before the answer goes out, so that a client that has its answer finds its request logged.
    s.http.set_pre_routing_handler([this, &s](const httplib::Request& request, httplib::Response&) {
        const std::lock_guard lock(logMutex_);
        log_.push_back(request.target);
        if (s.logFile.is_open()) {
            s.logFile << request.target << std::endl;
        }
        // Unhandled lets routing go on to the Get routes.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The search term is taken from the raw target: the path that the library decodes would lose the
    // difference between an escaped and a plain "%".
    s.http.Get(R"(/search_video/q_.*)", [&s](const httplib::Request& request, httplib::Response& response) {
        const std::string prefix = "/search_video/q_";
        // Drops the query, then the prefix: "/search_video/q_%25?x" gives "%25", which decodes to
        // "%".
        const std::string encoded = request.target.substr(0, request.target.find('?')).substr(prefix.size());
        Answer(response, SearchPage(s.catalogue, s.hosts, DecodeSearchTerm(encoded)));
    });
    // Keys with anything but ASCII letters and digits match no route and end in the error handler
    // with a 404.
    s.http.Get(R"(/show_page/id_([A-Za-z0-9]+)\.html)",
               [&s](const httplib::Request& request, httplib::Response& response) {
                   Answer(response, ShowPage(s.catalogue, s.hosts, request.matches[1]));
               });
    s.http.Get(R"(/show_detail/id_([A-Za-z0-9]+)\.html)",
               [&s](const httplib::Request& request, httplib::Response& response) {
                   Answer(response, DetailPage(s.catalogue, s.hosts, request.matches[1]));
               });
    s.http.Get(R"(/v_show/id_([A-Za-z0-9]+)\.html)",
               [&s](const httplib::Request& request, httplib::Response& response) {
                   Answer(response, EpisodePage(s.catalogue, s.hosts, request.matches[1]));
               });
    if (!s.episodeFiles.empty()) {
        // cpp-httplib tries routes in the order they were added. With an episode directory set,
        // this pattern also matches "v.swf", so the file of that name answers instead of the
        // generated movie.
        s.http.Get(R"(/player\.php/sid/[A-Za-z0-9]+/([A-Za-z0-9_-]+\.[a-z0-9]+))",
                   [&s](const httplib::Request& request, httplib::Response& response) {
                       AnswerWithFile(response, s.episodeFiles + "/" + request.matches[1].str());
                   });
    }
    s.http.Get(R"(/player\.php/sid/([A-Za-z0-9]+)/v\.swf)",
               [&s](const httplib::Request& request, httplib::Response& response) {
                   const std::optional<std::string> movie =
                       PlayerMovie(s.catalogue, request.matches[1], !s.silentMovies, s.episodeSeconds);
                   if (movie) {
                       response.set_content(*movie, "application/x-shockwave-flash");
                   } else {
                       Answer(response, std::nullopt);
                   }
               });
    s.http.Get("/donate",
               [](const httplib::Request&, httplib::Response& response) { Answer(response, DonationPage()); });
    s.http.Get("/", [&s](const httplib::Request&, httplib::Response& response) {
        Answer(response, MobileHomePage(s.catalogue, s.hosts));
    });
    s.http.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // Fills in a body only where none was set, as for an unmatched route or AnswerWithFile's
        // bare 404.
        if (response.body.empty()) {
            response.set_content(NotFoundPage(), "text/html; charset=utf-8");
        }
    });

    // listen_after_bind, because binding was done above.
    s.thread = std::thread([&s] { s.http.listen_after_bind(); });
    // Stop() before the loop runs would be lost, leaving the thread to listen for ever.
    while (!s.http.is_running()) {
        std::this_thread::yield();
    }
    // server_ is set only once the loop runs, so Port and Stop never see a half-started server.
    server_ = std::move(server);
    return true;
}

void SampleSite::Stop()
{
    if (!server_) {
        return;
    }
    // The loop must be stopped before the join, or join would wait for ever.
    server_->http.stop();
    server_->thread.join();
    server_.reset();
}

int SampleSite::Port() const
{
    return server_ ? server_->port : 0;
}

std::string SampleSite::Host() const
{
    return "127.0.0.1:" + std::to_string(Port());
}

std::vector<std::string> SampleSite::RequestLog() const
{
    const std::lock_guard lock(logMutex_);
    // Returns a copy taken under the lock, so the caller can read it while handlers keep
    // appending.
    return log_;
}
