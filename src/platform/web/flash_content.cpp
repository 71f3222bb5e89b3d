#include "platform/web/flash_content.h"

#include "embedded/flash_player_page.h"
#include "platform/player/browser_address.h"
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

// The emulator's files are served under a name that only the program's own player page is given, made anew for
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

// The word that proves the program's orders to its player page and the page's reports to the program, made anew
// for each run: no other page can know it, whatever it defines under the same names.
const std::string& PageToken()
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

void OnOrderAnswered(GObject* view, GAsyncResult* result, gpointer data)
{
    using Answered = std::function<void(PlayAnswer)>;
    const std::unique_ptr<Answered> answered(static_cast<Answered*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    PlayAnswer answer = PlayAnswer::NotOurs;
    if (value != nullptr && jsc_value_is_string(value)) {
        gchar* said = jsc_value_to_string(value);
        answer = PageToken() == said             ? PlayAnswer::Taken
                 : PageToken() + " busy" == said ? PlayAnswer::Busy
                                                 : PlayAnswer::NotOurs;
        g_free(said);
    }
    if (value != nullptr)
        g_object_unref(value);
    if (error != nullptr) {
        // The view has gone, or its web process: the player hears of that by itself.
        const bool gone = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        g_error_free(error);
        if (gone)
            return;
    }
    if (*answered)
        (*answered)(answer);
}

void OnFlashPageNews(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value))
        return;
    gchar* message = jsc_value_to_string(value);
    const std::string said(message);
    g_free(message);
    const std::string& token = PageToken();
    if (said.size() > token.size() && said.starts_with(token) && said[token.size()] == ' ')
        (*static_cast<std::function<void(const std::string&)>*>(data))(said.substr(token.size() + 1));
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

// Writes value into the page's line "const name = <empty value>;".
void SetPageConstant(std::string& page, std::string_view line, const std::string& value)
{
    if (const std::size_t at = page.find(line); at != std::string::npos) {
        const std::size_t equals = line.find(" = ");
        page.replace(at, line.size(), std::string(line.substr(0, equals + 3)) + value + ";");
    }
}

} // namespace

wxString FlashPage(const PlayerPageLoad& load)
{
    std::string page(reinterpret_cast<const char*>(embedded::flash_player_page),
                     std::size(embedded::flash_player_page));
    SetPageConstant(page, "const Token = \"\";", JavaScriptString(PageToken()));
    SetPageConstant(page, "const Load = 0;", std::to_string(load.load));
    SetPageConstant(page, "const ChosenTitle = \"\";", JavaScriptString(load.title));
    SetPageConstant(page, "const ReadyAhead = false;", load.readyAhead ? "true" : "false");
    SetPageConstant(page, "const Notice = \"\";", JavaScriptString(load.notice));
    SetPageConstant(page, "const Failure = \"\";", JavaScriptString(load.failure));
    for (std::size_t at = page.find(AssetFolder); at != std::string::npos; at = page.find(AssetFolder, at + 1))
        page.replace(at, AssetFolder.size(), AssetPrefix());
    return wxString::FromUTF8(page);
}

void OrderPlayerPage(wxWebView* view, const std::string& what, const std::string& arguments,
                     std::function<void(PlayAnswer answer)> answered)
{
    auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
    const std::string script = "window.seriesPlayerFlash !== undefined && window.seriesPlayerFlash.order(" +
                               JavaScriptString(PageToken()) + ", " + JavaScriptString(what) +
                               (arguments.empty() ? "" : ", " + arguments) + ")";
    webkit_web_view_evaluate_javascript(native, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, OnOrderAnswered,
                                        new std::function<void(PlayAnswer)>(std::move(answered)));
}

void ListenToFlashPages(wxWebView* view, std::function<void(const std::string& words)> heard)
{
    auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
    WebKitUserContentManager* contents = webkit_web_view_get_user_content_manager(native);
    const std::string signal = std::string("script-message-received::") + FlashNewsHandler;
    ConnectWithData(contents, signal.c_str(), G_CALLBACK(OnFlashPageNews),
                    std::make_unique<std::function<void(const std::string&)>>(std::move(heard)));
    webkit_user_content_manager_register_script_message_handler(contents, FlashNewsHandler);
}
