#include "platform/web/page_policies.h"

#include "platform/web/signal_data.h"

#include <cstring>
#include <memory>
#include <utility>

#include <webkit2/webkit2.h>
#include <wx/webview.h>

namespace {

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

gboolean DecideNavigation(WebKitNavigationPolicyDecision* decision, const PagePolicies& policies)
{
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!webkit_navigation_action_is_redirect(action) && address != nullptr && policies.chosen &&
        policies.chosen(address)) {
        WebKitWebsitePolicies* sound =
            webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
        webkit_policy_decision_use_with_policies(WEBKIT_POLICY_DECISION(decision), sound);
        g_object_unref(sound);
        return TRUE;
    }
    return FALSE;
}

gboolean DecideResponse(WebKitResponsePolicyDecision* decision, const PagePolicies& policies)
{
    // Flash content first: the engine cannot show it either, and a silent view would refuse it as a download.
    if (policies.showFlash && webkit_response_policy_decision_is_main_frame_main_resource(decision) &&
        IsFlashContent(decision)) {
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        policies.showFlash(
            wxString::FromUTF8(webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(decision))));
        return TRUE;
    }
    if (policies.silent && policies.silent() &&
        (!webkit_response_policy_decision_is_mime_type_supported(decision) ||
         IsAttachment(webkit_response_policy_decision_get_response(decision)))) {
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        return TRUE;
    }
    return FALSE;
}

// Connected after the toolkit's own handler, which decides (and stops the signal) only when the program has
// refused the navigation: what reaches this handler is let through, and takes the defaults unless decided here.
gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    const auto& policies = *static_cast<const PagePolicies*>(data);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        return DecideNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision), policies);
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return DecideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision), policies);
    default:
        return FALSE;
    }
}

} // namespace

void DecidePagePolicies(wxWebView* view, PagePolicies policies)
{
    auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
    webkit_settings_set_media_playback_requires_user_gesture(webkit_web_view_get_settings(native), FALSE);
    ConnectWithData(native, "decide-policy", G_CALLBACK(OnDecidePolicy),
                    std::make_unique<PagePolicies>(std::move(policies)));
}
