// The floor for the program's episode playback: one window holding one web view with WebKit's defaults, which
// loads a plain page that uses the same Flash-content emulator files in the ordinary way (a script element, the
// emulator fetching its own modules and the movie). The page, the emulator's files and the sample site's player
// movie (or with "heavy" the heavier movie of bench/heavy_movie.h) are served from a small HTTP server on 127.0.0.1
// in this process.
//
//   minimal_emulator EMULATOR_FOLDER [RELOADS [sample|heavy]]
//
// Once the blank page has loaded and a second has passed, the view is sent to the emulator page. Prints:
//   defaults <ms>          from the navigation to the movie's first frame on screen
//   page-started <ms>      from the navigation to the page's time origin
//   module-fetched <ms>    from the navigation to the end of the WebAssembly module's fetch
//   floor <n> <ms>         the same movie loaded again into the running emulator (RELOADS times, 5 by default,
//                          1.5 s apart): from the load call to its first frame
// The first frame is taken as the program's page takes it: the player's "loadeddata" event, then two animation
// frames, then Date.now().

#include "catalogue.h"
#include "heavy_movie.h"
#include "pages.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <httplib.h>
#include <webkit2/webkit2.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/webview.h>

namespace {

constexpr int MovieAreaWidth = 485; // the size of the program's player browser
constexpr int MovieAreaHeight = 343;

constexpr const char* Page = R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>minimal emulator</title>
<style>
html, body { margin: 0; width: 100%; height: 100%; overflow: hidden; }
ruffle-player { display: block; width: 100%; height: 100%; }
</style>
<script>
// Only what decides whether and how the movie starts, as the program's page has it.
window.RufflePlayer = { config: { autoplay: "on", unmuteOverlay: "hidden", splashScreen: false, letterbox: "on" } };
</script>
<script src="/ruffle/ruffle.js"></script>
</head>
<body>
<script>
"use strict";
// As the emulator's documentation shows it: the player is made once the page has loaded.
window.addEventListener("load", () => (async () => {
    const reloads = Number(new URLSearchParams(location.search).get("reloads")) || 0;
    const player = window.RufflePlayer.newest().createPlayer();
    document.body.appendChild(player);
    let frameShown = null;
    player.addEventListener("loadeddata", () => {
        requestAnimationFrame(() => requestAnimationFrame(() => frameShown(Date.now())));
    });
    const Load = () => new Promise((resolve, reject) => {
        frameShown = resolve;
        player.ruffle().load({ url: "/movie.swf" }).catch(reject);
    });
    const Pause = ms => new Promise(resolve => setTimeout(resolve, ms));
    const first = await Load();
    const module = performance.getEntriesByType("resource").find(entry => entry.name.endsWith(".wasm"));
    const floors = [];
    for (let i = 0; i < reloads; ++i) {
        await Pause(1500);
        const start = Date.now();
        floors.push(await Load() - start);
    }
    document.title = ["done", first, Math.round(performance.timeOrigin),
                      module ? Math.round(performance.timeOrigin + module.responseEnd) : 0, floors.join(",")].join(" ");
})().catch(error => { document.title = "failed " + error; }));
</script>
</body>
</html>
)";

long long WallClockMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos;
}

const char* ContentTypeOf(const std::string& name)
{
    if (name.ends_with(".js"))
        return "text/javascript";
    if (name.ends_with(".wasm"))
        return "application/wasm";
    return "application/octet-stream";
}

class MinimalEmulatorApp : public wxApp
{
public:
    bool OnInit() override
    {
        if (argc < 2) {
            std::fputs("usage: minimal_emulator EMULATOR_FOLDER [RELOADS [sample|heavy]]\n", stderr);
            return false;
        }
        folder_ = argv[1].utf8_string();
        reloads_ = argc > 2 ? std::atoi(argv[2].utf8_string().c_str()) : 5;
        heavy_ = argc > 3 && argv[3] == "heavy";
        if (!StartServer())
            return false;

        auto* frame = new wxFrame(nullptr, wxID_ANY, "minimal-emulator");
        frame->SetClientSize(MovieAreaWidth, MovieAreaHeight);
        view_ = wxWebView::New(frame, wxID_ANY, "about:blank");
        // The one setting that is not WebKit's default: under the C locale WebKit tells pages a language tag that
        // Intl.Locale rejects, and the emulator's script fails before it defines its player.
        const gchar* const languages[] = {"zh-CN", "en-US", nullptr};
        webkit_web_context_set_preferred_languages(
            webkit_web_view_get_context(static_cast<WebKitWebView*>(view_->GetNativeBackend())), languages);
        view_->Bind(wxEVT_WEBVIEW_LOADED, &MinimalEmulatorApp::OnLoaded, this);
        view_->Bind(wxEVT_WEBVIEW_TITLE_CHANGED, &MinimalEmulatorApp::OnTitle, this);
        frame->Show();

        // The web process is running and idle before the navigation, as the program's is when an episode is chosen.
        settle_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            navigated_ = WallClockMilliseconds();
            view_->LoadURL(wxString::Format("http://127.0.0.1:%d/?reloads=%d", port_, reloads_));
        });
        limit_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Finish("failed no result within 120 s\n", 1); });
        limit_.StartOnce(120'000);
        return true;
    }

    int OnExit() override
    {
        StopServer();
        return wxApp::OnExit();
    }

private:
    bool StartServer()
    {
        movie_ = heavy_ ? HeavyMovie() : PlayerMovie(BuiltInSampleCatalogue(), "xiyoue001", true).value_or("");
        if (movie_.empty()) {
            std::fputs("no sample movie\n", stderr);
            return false;
        }
        server_.Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(Page, "text/html; charset=utf-8");
        });
        server_.Get("/movie.swf", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(movie_, "application/x-shockwave-flash");
        });
        server_.Get(
            R"(/ruffle/([A-Za-z0-9._-]+))", [this](const httplib::Request& request, httplib::Response& response) {
                const std::string name = request.matches[1];
                std::ifstream file(folder_ + "/" + name, std::ios::binary);
                if (!IsPlainFileName(name) || !file) {
                    response.status = 404;
                    return;
                }
                response.set_content(std::string(std::istreambuf_iterator<char>(file), {}), ContentTypeOf(name));
            });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) {
            std::fputs("cannot listen on 127.0.0.1\n", stderr);
            return false;
        }
        serverThread_ = std::thread([this] { server_.listen_after_bind(); });
        return true;
    }

    void StopServer()
    {
        if (serverThread_.joinable()) {
            server_.stop();
            serverThread_.join();
        }
    }

    void OnLoaded(wxWebViewEvent& event)
    {
        if (navigated_ == 0 && !settle_.IsRunning() && event.GetURL() == "about:blank")
            settle_.StartOnce(1000);
    }

    void OnTitle(wxWebViewEvent& event)
    {
        const std::string title = event.GetString().utf8_string();
        if (title.rfind("failed", 0) == 0) {
            Finish("failed the page says: " + title + "\n", 1);
            return;
        }
        if (title.rfind("done ", 0) != 0)
            return;
        std::istringstream in(title.substr(5));
        long long shown = 0, timeOrigin = 0, moduleFetched = 0;
        std::string floors;
        in >> shown >> timeOrigin >> moduleFetched >> floors;
        std::string report = "defaults " + std::to_string(shown - navigated_) + "\n" + "page-started " +
                             std::to_string(timeOrigin - navigated_) + "\n";
        if (moduleFetched != 0)
            report += "module-fetched " + std::to_string(moduleFetched - navigated_) + "\n";
        std::istringstream floorList(floors);
        std::string floor;
        for (int n = 1; std::getline(floorList, floor, ','); ++n)
            report += "floor " + std::to_string(n) + " " + floor + "\n";
        Finish(report, 0);
    }

    void Finish(const std::string& report, int code)
    {
        std::fputs(report.c_str(), stdout);
        std::fflush(stdout);
        StopServer();
        // The web engine's processes end with this one; nothing else is left to tear down.
        std::_Exit(code);
    }

    std::string folder_;
    int reloads_ = 5;
    bool heavy_ = false;
    std::string movie_;
    httplib::Server server_;
    int port_ = 0;
    std::thread serverThread_;
    wxWebView* view_ = nullptr;
    wxTimer settle_;
    wxTimer limit_;
    long long navigated_ = 0;
};

} // namespace

wxIMPLEMENT_APP(MinimalEmulatorApp);
