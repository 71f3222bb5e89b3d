#include "platform/web/silent_pages.h"

#include "platform/web/signal_data.h"

#include <memory>

#include <webkit2/webkit2.h>
#include <wx/webview.h>

namespace {

struct SilentPolicy
{
    std::function<bool()> silent;
};

bool IsSilent(gpointer data)
{
    return static_cast<SilentPolicy*>(data)->silent();
}

gboolean OnPrint(WebKitWebView*, WebKitPrintOperation*, gpointer data)
{
    return IsSilent(data);
}

gboolean OnFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data)
{
    if (!IsSilent(data))
        return FALSE;
    webkit_file_chooser_request_cancel(request);
    return TRUE;
}

gboolean OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer data)
{
    if (!IsSilent(data))
        return FALSE;
    webkit_authentication_request_cancel(request);
    return TRUE;
}

gboolean OnPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer data)
{
    if (!IsSilent(data))
        return FALSE;
    webkit_permission_request_deny(request);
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

void Connect(WebKitWebView* view, const char* signal, GCallback handler, const std::function<bool()>& silent)
{
    ConnectWithData(view, signal, handler, std::make_unique<SilentPolicy>(SilentPolicy{silent}));
}

} // namespace

void KeepPagesSilent(wxWebView* view, std::function<bool()> silent)
{
    auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
    Connect(native, "print", G_CALLBACK(OnPrint), silent);
    Connect(native, "run-file-chooser", G_CALLBACK(OnFileChooser), silent);
    Connect(native, "authenticate", G_CALLBACK(OnAuthenticate), silent);
    Connect(native, "permission-request", G_CALLBACK(OnPermission), silent);
    Connect(native, "script-dialog", G_CALLBACK(OnScriptDialog), silent);
}
