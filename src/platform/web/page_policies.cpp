#include "platform/web/page_policies.h"

#include "platform/player/browser_address.h"
#include "platform/web/signal_data.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include <webkit2/webkit2.h>
#include <wx/webview.h>

namespace {

bool IsNetworkAddress(std::string_view address)
{
    return address.starts_with("http:") || address.starts_with("https:");
}

bool IsFlashContent(WebKitResponsePolicyDecision* decision)
{
    const char* type = webkit_uri_response_get_mime_type(webkit_response_policy_decision_get_response(decision));
    return type != nullptr && std::strcmp(type, "application/x-shockwave-flash") == 0;
}

bool IsAttachment(WebKitURIResponse* response)
{
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    const char* disposition =
        headers != nullptr ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    return disposition != nullptr && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
}

gboolean Refuse(WebKitPolicyDecision* decision)
{
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean DecideNavigation(WebKitNavigationPolicyDecision* decision, const PagePolicies& policies)
{
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string address = uri != nullptr ? uri : "";
    auto* general = WEBKIT_POLICY_DECISION(decision);
    if (!IsNetworkAddress(address) && address != "about:blank")
        return Refuse(general);
    if (IsNetworkAddress(address) && policies.offline())
        return Refuse(general);
    if (policies.showFlash && IsFlashAddress(address) && !policies.playerPage(address)) {
        policies.showFlash(address);
        return Refuse(general);
    }
    if (policies.navigating)
        policies.navigating(address);
    if (!webkit_navigation_action_is_redirect(action) && policies.chosen(address)) {
        WebKitWebsitePolicies* sound =
            webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
        webkit_policy_decision_use_with_policies(general, sound);
        g_object_unref(sound);
        return TRUE;
    }
    return FALSE;
}

gboolean DecideResponse(WebKitResponsePolicyDecision* decision, const PagePolicies& policies)
{
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    // Flash content first: the engine cannot show it either, and a silent view would refuse it as a download.
    if (policies.showFlash && webkit_response_policy_decision_is_main_frame_main_resource(decision) &&
        IsFlashContent(decision)) {
        policies.showFlash(webkit_uri_response_get_uri(response));
        return Refuse(WEBKIT_POLICY_DECISION(decision));
    }
    if (policies.silent() &&
        (!webkit_response_policy_decision_is_mime_type_supported(decision) || IsAttachment(response)))
        return Refuse(WEBKIT_POLICY_DECISION(decision));
    return FALSE;
}

// Connected after the toolkit's own handler, which decides (and stops the signal) only for a request of a new
// window: what reaches this handler takes the engine's defaults unless decided here.
gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    const auto& policies = *static_cast<const PagePolicies*>(data);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        return DecideNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision), policies);
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        return Refuse(decision);
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return DecideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision), policies);
    default:
        return FALSE;
    }
}

GtkWidget* RefuseNewWindow(WebKitWebView*, WebKitNavigationAction*, gpointer)
{
    return nullptr;
}

bool IsSilent(gpointer data)
{
    return static_cast<const PagePolicies*>(data)->silent();
}

gboolean OnPrint(WebKitWebView*, WebKitPrintOperation*, gpointer data)
{
    return IsSilent(data);
}

// A request that asks the user something (a file, a login, a permission): while silent, it is answered with the
// answer that asks nothing, and nobody is asked.
template <typename Request, void (*Decline)(Request*)>
gboolean DeclineWhileSilent(WebKitWebView*, Request* request, gpointer data)
{
    if (!IsSilent(data))
        return FALSE;
    Decline(request);
    return TRUE;
}

gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data)
{
    if (!IsSilent(data))
        return FALSE;
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        // Nobody is asked, and a page must not keep the program from moving on to the next one.
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        break;
    default:
        // An alert needs no answer; a prompt left unanswered gives the page null.
        break;
    }
    return TRUE;
}

} // namespace

void DecidePagePolicies(wxWebView* view, PagePolicies policies)
{
    auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
    webkit_settings_set_media_playback_requires_user_gesture(webkit_web_view_get_settings(native), FALSE);
    // The toolkit's own handler answers a request for a new window with the requesting view itself, which the
    // engine then takes for a new page without window features and aborts on; it goes, and the request gets no view.
    g_signal_handlers_disconnect_matched(native, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                                         g_signal_lookup("create", WEBKIT_TYPE_WEB_VIEW), 0, nullptr, nullptr, view);
    g_signal_connect(native, "create", G_CALLBACK(RefuseNewWindow), nullptr);
    // One copy for every handler, which lives as long as the view.
    auto* shared = new PagePolicies(std::move(policies));
    g_object_set_data_full(G_OBJECT(native), "series-player-page-policies", shared,
                           [](gpointer data) { delete static_cast<PagePolicies*>(data); });
    g_signal_connect(native, "decide-policy", G_CALLBACK(OnDecidePolicy), shared);
    g_signal_connect(native, "print", G_CALLBACK(OnPrint), shared);
    g_signal_connect(native, "run-file-chooser",
                     G_CALLBACK((DeclineWhileSilent<WebKitFileChooserRequest, webkit_file_chooser_request_cancel>)),
                     shared);
    g_signal_connect(
        native, "authenticate",
        G_CALLBACK((DeclineWhileSilent<WebKitAuthenticationRequest, webkit_authentication_request_cancel>)), shared);
    g_signal_connect(native, "permission-request",
                     G_CALLBACK((DeclineWhileSilent<WebKitPermissionRequest, webkit_permission_request_deny>)), shared);
    g_signal_connect(native, "script-dialog", G_CALLBACK(OnScriptDialog), shared);
}
