/*
 * Lets the WebKit-backed wxWebView play Flash movies through a WebAssembly emulator bundled with
 * the program. The emulator's folder is found once, next to the executable. PrepareWebContext
 * registers a custom scheme on each web context, and ServeAsset answers it with files from that
 * folder. WatchForFlashContent catches main-frame responses typed as Flash and hands their address
 * to the caller, which loads FlashPage with that address as its base. The page then starts the
 * emulator from the scheme and has it load its own URL.
 */
#include "platform/flash_content.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string_view>
#include <webkit2/webkit2.h>

#include <wx/stdpaths.h>
#include <wx/webview.h>

namespace {

// Only URIs under this prefix are served; anything else fails as not found.
constexpr std::string_view AssetPrefix = "series-player-asset://ruffle/";

[[maybe_unused]] bool HasEmulator(const std::filesystem::path& folder)
{
    std::error_code error;
    return std::filesystem::is_regular_file(folder / "ruffle.js", error);
}

// Only plain file names of the emulator's folder are served: no sub-folders, nothing above it.
bool IsPlainFileName(std::string_view name)
{
    // A leading dot rejects "..", hidden files and empty names. Combined with the character check,
    // "ruffle.js" passes while "../x" and "a/b" fail.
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
    if (folder.empty() || !uri.starts_with(AssetPrefix)) {
        FailRequest(request);
        return;
    }
    std::string_view name = uri.substr(AssetPrefix.size());
    // A query or fragment is dropped, so "ruffle.js?v=2" serves ruffle.js.
    name = name.substr(0, name.find_first_of("?#"));
    gchar* contents = nullptr;
    gsize length = 0;
    if (!IsPlainFileName(name) ||
        !g_file_get_contents((folder + "/" + std::string(name)).c_str(), &contents, &length, nullptr)) {
        FailRequest(request);
        return;
    }
    // The bytes take ownership of contents, so it is freed with them and not here.
    GBytes* bytes = g_bytes_new_take(contents, length);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(length));
    g_object_unref(stream);
    webkit_uri_scheme_response_set_content_type(response, ContentTypeOf(name));
    // The page's origin is the movie's web site: the emulator fetches its WebAssembly modules across origins.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

struct FlashWatch
{
    std::function<void(const wxString&)> show;
};

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    // Returning FALSE leaves every other decision to WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;
    auto* responseDecision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(responseDecision))
        return FALSE;
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(responseDecision);
    const char* type_ = webkit_uri_response_get_mime_type(response);
    if (type_ == nullptr || std::strcmp(type_, "application/x-shockwave-flash") != 0)
        return FALSE;
    // Ignoring the response keeps it from being downloaded; TRUE tells WebKit the decision was
    // made here.
    webkit_policy_decision_ignore(decision);
    static_cast<FlashWatch*>(data)->show(wxString::FromUTF8(webkit_uri_response_get_uri(response)));
    return TRUE;
}

// Destroy notify of the signal connection: frees the FlashWatch that WatchForFlashContent
// allocated, when the handler is disconnected.
void DeleteWatch(gpointer data, GClosure*)
{
    delete static_cast<FlashWatch*>(data);
}

} // namespace

std::string FlashEmulatorDirectory()
{
    // Installed, <prefix>/bin/series-player has it in <prefix>/share/series-player/ruffle; the build tree holds it
    // at the same place under the build folder, a level or two above the program and the tests.
    static const std::string folder = [] {
#ifdef SERIES_PLAYER_FLASH_EMULATOR_FOLDER
        // Computed once per process. For /usr/bin/series-player the search looks in /usr, then /,
        // and stops at the root.
        const std::filesystem::path program(wxStandardPaths::Get().GetExecutablePath().utf8_string());
        std::filesystem::path above = program.parent_path();
        // At most three levels above the executable's folder, and never past the root, where
        // has_relative_path becomes false.
        for (int level = 0; level < 3 && above.has_relative_path(); ++level) {
            above = above.parent_path();
            if (HasEmulator(above / SERIES_PLAYER_FLASH_EMULATOR_FOLDER))
                return (above / SERIES_PLAYER_FLASH_EMULATOR_FOLDER).string();
        }
#endif
        return std::string();
    }();
    return folder;
}

void PrepareWebContext(wxWebView* view)
{
    // Contexts already prepared are remembered, so views that share a context set it up only once.
    static std::set<WebKitWebContext*> prepared;
    auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
    WebKitWebContext* context = webkit_web_view_get_context(native);
    if (!prepared.insert(context).second)
        return;
    // Under the C locale WebKit tells pages a language tag that Intl.Locale rejects, and scripts that read it
    // (the emulator's among them) fail.
    const gchar* const languages[] = {"zh-CN", "en-US", nullptr};
    webkit_web_context_set_preferred_languages(context, languages);
    if (FlashEmulatorDirectory().empty())
        return;
    // The scheme is registered only when the emulator's files exist; otherwise its URIs stay
    // unhandled.
    webkit_web_context_register_uri_scheme(context, FlashAssetScheme, ServeAsset, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context),
                                                                FlashAssetScheme);
}

wxString FlashPage()
{
    // Nothing of the movie's address is written into the page: the emulator reads it from document.URL.
    return wxString::FromUTF8(R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title></title>
<style>
html, body { margin: 0; width: 100%; height: 100%; overflow: hidden; background: #000; }
ruffle-player { display: block; width: 100%; height: 100%; }
</style>
<script>
window.RufflePlayer = { config: {
    publicPath: "series-player-asset://ruffle/",
    polyfills: false,
    autoplay: "on",
    unmuteOverlay: "hidden",
    splashScreen: false,
    warnOnUnsupportedContent: false,
    showSwfDownload: false,
    letterbox: "on"
} };
</script>
<script src="series-player-asset://ruffle/ruffle.js"></script>
</head>
<body>
<script>
const player = window.RufflePlayer.newest().createPlayer();
document.body.appendChild(player);
player.ruffle().load({ url: document.URL });
</script>
</body>
</html>
)");
}

void WatchForFlashContent(wxWebView* view, std::function<void(const wxString& address)> show)
{
    auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
    // The FlashWatch lives as long as the connection and is freed by DeleteWatch.
    g_signal_connect_data(native, "decide-policy", G_CALLBACK(OnDecidePolicy), new FlashWatch{std::move(show)},
                          DeleteWatch, GConnectFlags(0));
}
