#include "platform/web/flash_content.h"

#include "embedded/flash_player_page.h"
#include "platform/web/browser_address.h"
#include "platform/web/signal_data.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string_view>
#include <utility>

#include <webkit2/webkit2.h>
#include <wx/app.h>
#include <wx/stdpaths.h>
#include <wx/webview.h>

namespace {

constexpr std::string_view AssetFolder = "series-player-asset://ruffle/";

// The emulator's files are served under a name that only the program's own emulator page is given, made anew for
// each run: a page of a web site cannot guess it, so it can neither fetch the files nor be sent to them.
const std::string& AssetPrefix()
{
    static const std::string prefix = [] {
        gchar* token = g_uuid_string_random();
        std::string name = std::string(AssetFolder) + token + "/";
        g_free(token);
        return name;
    }();
    return prefix;
}

int modulesServed = 0;

// How long a page may take to answer the hand-over of a movie: the emulator's own page answers at once, even while
// its emulator starts.
constexpr guint HandOverMilliseconds = 4000;

// What the program's emulator page answers when it takes a movie, made anew for each run: no other page can know
// it, whatever it defines under the same name.
const std::string& HandOverAnswer()
{
    static const std::string answer = [] {
        std::random_device random;
        std::string hex;
        for (int i = 0; i < 4; ++i) {
            char part[9];
            std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
            hex += part;
        }
        return hex;
    }();
    return answer;
}
std::string programForTests;

[[maybe_unused]] bool HasEmulator(const std::filesystem::path& folder)
{
    std::error_code error;
    return std::filesystem::is_regular_file(folder / "ruffle.js", error);
}

// Only plain file names of the emulator's folder are served: no sub-folders, nothing above it.
bool IsPlainFileName(std::string_view name)
{
    if (name.empty() || name.front() == '.')
        return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
            return false;
    }
    return true;
}

const char* ContentTypeOf(std::string_view name)
{
    if (name.ends_with(".js"))
        return "text/javascript";
    if (name.ends_with(".wasm"))
        return "application/wasm";
    return "application/octet-stream";
}

void FailRequest(WebKitURISchemeRequest* request)
{
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void ServeAsset(WebKitURISchemeRequest* request, gpointer)
{
    const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    const std::string folder = FlashEmulatorDirectory();
    if (folder.empty() || !uri.starts_with(AssetPrefix())) {
        FailRequest(request);
        return;
    }
    std::string_view name = uri.substr(AssetPrefix().size());
    name = name.substr(0, name.find_first_of("?#"));
    gchar* contents = nullptr;
    gsize length = 0;
    if (!IsPlainFileName(name) ||
        !g_file_get_contents((folder + "/" + std::string(name)).c_str(), &contents, &length, nullptr)) {
        FailRequest(request);
        return;
    }
    if (name.ends_with(".wasm"))
        ++modulesServed;
    GBytes* bytes = g_bytes_new_take(contents, length);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(length));
    g_object_unref(stream);
    webkit_uri_scheme_response_set_content_type(response, ContentTypeOf(name));
    // The page's origin is the movie's web site: the emulator fetches its WebAssembly modules across origins.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    // The headers replace the content type set above; without it the engine cannot compile the module while
    // it is still arriving.
    soup_message_headers_append(headers, "Content-Type", ContentTypeOf(name));
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

// One hand-over: the answer of the page or the end of its time, whichever comes first, decides.
struct HandOver
{
    std::function<void(bool)> done;
    WebKitWebView* view = nullptr; // held until both the answer and the time limit are settled
    guint timeLimit = 0;
    bool decided = false;

    ~HandOver() { g_object_unref(view); }
    void Decide(bool taken)
    {
        if (std::exchange(decided, true))
            return;
        if (timeLimit != 0)
            g_source_remove(std::exchange(timeLimit, 0));
        done(taken);
    }
};
using SharedHandOver = std::shared_ptr<HandOver>;

void OnHandedOver(GObject* view, GAsyncResult* result, gpointer data)
{
    const std::unique_ptr<SharedHandOver> handOver(static_cast<SharedHandOver*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    bool taken = false;
    if (value != nullptr && jsc_value_is_string(value)) {
        gchar* answer = jsc_value_to_string(value);
        taken = HandOverAnswer() == answer;
        g_free(answer);
    }
    if (value != nullptr)
        g_object_unref(value);
    if (error != nullptr) {
        const bool gone = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        g_error_free(error);
        if (gone)
            return;
    }
    (*handOver)->Decide(taken);
}

void DeleteSharedHandOver(gpointer data)
{
    delete static_cast<SharedHandOver*>(data);
}

using AfterEnd = std::function<void()>;

void OnWebProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data)
{
    const AfterEnd then = *static_cast<AfterEnd*>(data);
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(OnWebProcessEnded), data);
    then();
}

// Ends the view's web process, whatever its page is busy with, and calls then() once the engine has seen it end:
// the view's next page loads in a fresh one.
void EndWebProcess(WebKitWebView* view, AfterEnd then)
{
    g_signal_connect_data(
        view, "web-process-terminated", G_CALLBACK(OnWebProcessEnded), new AfterEnd(std::move(then)),
        [](gpointer data, GClosure*) { delete static_cast<AfterEnd*>(data); }, GConnectFlags(0));
    webkit_web_view_terminate_web_process(view);
}

// A page that has not answered in time is stuck in a script of its own: its web process is ended, and the movie's
// own page loads in a fresh one once the engine has seen the old one go.
gboolean OnHandOverTimeLimit(gpointer data)
{
    const SharedHandOver handOver = *static_cast<SharedHandOver*>(data);
    handOver->timeLimit = 0;
    if (handOver->decided)
        return G_SOURCE_REMOVE;
    handOver->decided = true;
    EndWebProcess(handOver->view, [handOver] { handOver->done(false); });
    return G_SOURCE_REMOVE;
}

void OnFlashPageNews(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value))
        return;
    gchar* message = jsc_value_to_string(value);
    const std::string_view said(message);
    const std::string& token = HandOverAnswer();
    FlashNews news = FlashNews::None;
    if (said.size() > token.size() && said.starts_with(token) && said[token.size()] == ' ') {
        const std::string_view what = said.substr(token.size() + 1);
        news = what == "starting" ? FlashNews::Starting : what == "settled" ? FlashNews::Settled : FlashNews::None;
    }
    g_free(message);
    if (news != FlashNews::None)
        (*static_cast<std::function<void(FlashNews)>*>(data))(news);
}

} // namespace

std::string FlashEmulatorDirectory()
{
    // Installed, <prefix>/bin/series-player has it in <prefix>/share/series-player/ruffle; the build tree holds it
    // at the same place under the build folder, a level or two above the program and the tests.
    static const std::string folder = [] {
#ifdef SERIES_PLAYER_FLASH_EMULATOR_FOLDER
        const std::filesystem::path program(
            !programForTests.empty() ? programForTests : wxStandardPaths::Get().GetExecutablePath().utf8_string());
        std::filesystem::path above = program.parent_path();
        for (int level = 0; level < 3 && above.has_relative_path(); ++level) {
            above = above.parent_path();
            if (HasEmulator(above / SERIES_PLAYER_FLASH_EMULATOR_FOLDER))
                return (above / SERIES_PLAYER_FLASH_EMULATOR_FOLDER).string();
        }
        // An installation that lost the emulator: its pages say so to the user, and this says where it was missed.
        std::fprintf(stderr,
                     "series-player: the Flash emulator is missing (no ruffle.js in %s); Flash movies cannot be "
                     "played.\n",
                     (program.parent_path().parent_path() / SERIES_PLAYER_FLASH_EMULATOR_FOLDER).c_str());
#endif
        return std::string();
    }();
    return folder;
}

bool FlashSupportBuilt()
{
#ifdef SERIES_PLAYER_FLASH_EMULATOR_FOLDER
    return true;
#else
    return false;
#endif
}

void LocateProgramForTests(std::string path)
{
    programForTests = std::move(path);
}

int FlashModulesServed()
{
    return modulesServed;
}

void PrepareWebContext(wxWebView* view)
{
    static std::set<WebKitWebContext*> prepared;
    auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
    WebKitWebContext* context = webkit_web_view_get_context(native);
    if (!prepared.insert(context).second)
        return;
    // Under the C locale WebKit tells pages a language tag that Intl.Locale rejects, and scripts that read it
    // (the emulator's among them) fail.
    const gchar* const languages[] = {"zh-CN", "en-US", nullptr};
    webkit_web_context_set_preferred_languages(context, languages);
    if (!FlashSupportBuilt())
        return;
    webkit_web_context_register_uri_scheme(context, FlashAssetScheme, ServeAsset, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context),
                                                                FlashAssetScheme);
}

namespace {

std::string FlashPageText(const std::string& title, bool readyAhead)
{
    std::string page(reinterpret_cast<const char*>(embedded::flash_player_page),
                     std::size(embedded::flash_player_page));
    constexpr std::string_view Unnamed = "const ChosenTitle = \"\";";
    if (const std::size_t at = page.find(Unnamed); at != std::string::npos)
        page.replace(at, Unnamed.size(), "const ChosenTitle = " + JavaScriptString(title) + ";");
    constexpr std::string_view Unanswered = "const HandOverAnswer = \"\";";
    if (const std::size_t at = page.find(Unanswered); at != std::string::npos)
        page.replace(at, Unanswered.size(), "const HandOverAnswer = " + JavaScriptString(HandOverAnswer()) + ";");
    for (std::size_t at = page.find(AssetFolder); at != std::string::npos; at = page.find(AssetFolder, at + 1))
        page.replace(at, AssetFolder.size(), AssetPrefix());
    constexpr std::string_view NotAhead = "const ReadyAhead = false;";
    if (const std::size_t at = page.find(NotAhead); readyAhead && at != std::string::npos)
        page.replace(at, NotAhead.size(), "const ReadyAhead = true;");
    return page;
}

} // namespace

wxString FlashPage(const std::string& title)
{
    return wxString::FromUTF8(FlashPageText(title, false));
}

wxString FlashPageReadyAhead()
{
    return wxString::FromUTF8(FlashPageText("", true));
}

void TellFlashPageOfLeaving(wxWebView* view)
{
    // From a script world of the program's own, which no page's script can change, an event whose name only the
    // program's emulator page knows: no other page sees it, let alone answers it.
    const std::string script =
        "document.dispatchEvent(new Event(" + JavaScriptString("leave-" + HandOverAnswer()) + "))";
    webkit_web_view_evaluate_javascript(static_cast<WebKitWebView*>(view->GetNativeBackend()), script.c_str(),
                                        static_cast<gssize>(script.size()), "series-player", nullptr, nullptr, nullptr,
                                        nullptr);
}

void HandOverFlash(wxWebView* view, const std::string& address, const std::string& title,
                   std::function<void(bool taken)> done)
{
    auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
    const std::string script = "window.seriesPlayerFlash !== undefined && window.seriesPlayerFlash.show(" +
                               JavaScriptString(address) + ", " + JavaScriptString(title) + ")";
    auto handOver = std::make_shared<HandOver>();
    handOver->done = std::move(done);
    handOver->view = WEBKIT_WEB_VIEW(g_object_ref(native));
    handOver->timeLimit = g_timeout_add_full(G_PRIORITY_DEFAULT, HandOverMilliseconds, OnHandOverTimeLimit,
                                             new SharedHandOver(handOver), DeleteSharedHandOver);
    webkit_web_view_evaluate_javascript(native, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, OnHandedOver, new SharedHandOver(handOver));
}

void ListenToFlashPages(wxWebView* view, std::function<void(FlashNews news)> heard)
{
    auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
    WebKitUserContentManager* contents = webkit_web_view_get_user_content_manager(native);
    const std::string signal = std::string("script-message-received::") + FlashNewsHandler;
    ConnectWithData(contents, signal.c_str(), G_CALLBACK(OnFlashPageNews),
                    std::make_unique<std::function<void(FlashNews)>>(std::move(heard)));
    webkit_user_content_manager_register_script_message_handler(contents, FlashNewsHandler);
}

void EndWebProcess(wxWebView* view, std::function<void()> then)
{
    EndWebProcess(static_cast<WebKitWebView*>(view->GetNativeBackend()), std::move(then));
}
