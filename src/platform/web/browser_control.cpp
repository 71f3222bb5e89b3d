#include "platform/web/browser_control.h"

#include "common/code_page.h"
#include "platform/toolkit/accessibility.h"
#include "platform/toolkit/wx_text.h"
#include "platform/web/browser_address.h"
#include "platform/web/flash_content.h"
#include "platform/web/page_policies.h"
#include "platform/web/signal_data.h"
#include "platform/web/silent_pages.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <wx/webview.h>

namespace {

// Page scripts cannot open dialogs in a silent browser.
constexpr const char* SilencingScript = "window.alert = function() {};"
                                        "window.confirm = function() { return false; };"
                                        "window.prompt = function() { return null; };";

// The user gives a browser the focus with a click or a key (Tab) in its own window. Anything else that would give it
// the focus (a page's script, the toolkit's choice of a first widget when the window shows) is refused, so that the
// focus stays where the user left it.
void OnGrabFocus(GtkWidget* view, gpointer)
{
    GdkEvent* event = gtk_get_current_event();
    bool byTheUser = false;
    if (event != nullptr) {
        const GdkEventType type = gdk_event_get_event_type(event);
        GdkWindow* where = gdk_event_get_window(event);
        GtkWidget* window = gtk_widget_get_toplevel(view);
        byTheUser = (type == GDK_BUTTON_PRESS || type == GDK_KEY_PRESS) && where != nullptr &&
                    gtk_widget_get_window(window) == gdk_window_get_toplevel(where);
        gdk_event_free(event);
    }
    if (!byTheUser)
        g_signal_stop_emission_by_name(view, "grab-focus");
}

// The program shows pages in its own two browsers only: a page or a movie that asks for a window of its own gets
// none, whatever the target, the features or the page it is on.
GtkWidget* RefuseNewWindow(WebKitWebView*, WebKitNavigationAction*, gpointer)
{
    return nullptr;
}

void OpenNoWindows(wxWebView* view)
{
    // The toolkit's own handler answers a request for a new window with the requesting view itself, which the
    // engine then takes for a new page without window features and aborts on; it goes, and the request gets no view.
    auto* native = static_cast<WebKitWebView*>(view->GetNativeBackend());
    g_signal_handlers_disconnect_matched(native, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
                                         g_signal_lookup("create", WEBKIT_TYPE_WEB_VIEW), 0, nullptr, nullptr, view);
    g_signal_connect(native, "create", G_CALLBACK(RefuseNewWindow), nullptr);
}

// How long an emulator page may take from being given a movie to showing its first frame, or why it cannot: a fresh
// emulator takes a few seconds, a running one a fraction of a second.
constexpr int FlashStartMilliseconds = 15000;

bool IsNetworkAddress(const wxString& url)
{
    return url.StartsWith("http:") || url.StartsWith("https:");
}

// The web views are the toolkit's, made in the engine's default web context, whose website data is kept on disk
// under the user's folders. Every web view of the program is made in one ephemeral context instead: its
// construction is given that context whenever it is given none.
using ObjectConstructor = GObject* (*)(GType, guint, GObjectConstructParam*);
ObjectConstructor viewConstructor = nullptr;
WebKitWebContext* inMemoryContext = nullptr;

GObject* ConstructInMemory(GType type, guint count, GObjectConstructParam* parameters)
{
    for (guint i = 0; i < count; ++i) {
        if (std::strcmp(g_param_spec_get_name(parameters[i].pspec), "web-context") == 0 &&
            g_value_get_object(parameters[i].value) == nullptr)
            g_value_set_object(parameters[i].value, inMemoryContext);
    }
    return viewConstructor(type, count, parameters);
}

// A web process's own limit, in MB, and how often it looks, in seconds. Without a limit the web process playing one
// episode after another keeps what every emulator before left behind and grows all evening; with it, the engine
// gives memory back as the process nears the limit, and later episodes start no slower.
constexpr guint WebProcessMemoryLimit = 500;
constexpr double WebProcessMemoryPoll = 1.0;

// Before the first web view: the engine applies the context's settings to the web processes it starts later.
void KeepWebsiteDataInMemory()
{
    if (inMemoryContext != nullptr)
        return;
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, WebProcessMemoryLimit);
    webkit_memory_pressure_settings_set_poll_interval(memory, WebProcessMemoryPoll);
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    inMemoryContext = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                      "memory-pressure-settings", memory, nullptr));
    g_object_unref(data);
    webkit_memory_pressure_settings_free(memory);
    auto* viewClass = static_cast<GObjectClass*>(g_type_class_ref(WEBKIT_TYPE_WEB_VIEW));
    viewConstructor = viewClass->constructor;
    viewClass->constructor = ConstructInMemory;
}

void OnUriNotified(GObject*, GParamSpec*, gpointer data)
{
    if (auto control = static_cast<std::weak_ptr<BrowserControl*>*>(data)->lock())
        (*control)->OnAddressChanged();
}

} // namespace

std::unique_ptr<BrowserControl> BrowserControl::Create(wxWindow* parent, const ControlDefinition& definition)
{
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault))
        return nullptr;
    KeepWebsiteDataInMemory();
    const Rect& r = definition.rect;
    wxWebView* view =
        wxWebView::New(parent, wxID_ANY, wxWebViewDefaultURLStr, wxPoint(r.left, r.top), wxSize(r.width, r.height),
                       wxWebViewBackendDefault, 0, ToWxString(definition.name));
    if (view == nullptr)
        return nullptr;
    std::unique_ptr<BrowserControl> browser(new BrowserControl(view));
    g_signal_connect(view->GetNativeBackend(), "grab-focus", G_CALLBACK(OnGrabFocus), nullptr);
    OpenNoWindows(view);
    view->Bind(wxEVT_WEBVIEW_NAVIGATING, &BrowserControl::OnNavigating, browser.get());
    view->Bind(wxEVT_WEBVIEW_TITLE_CHANGED, &BrowserControl::OnTitleChanged, browser.get());
    ConnectWithData(view->GetNativeBackend(), "notify::uri", G_CALLBACK(OnUriNotified),
                    std::make_unique<std::weak_ptr<BrowserControl*>>(browser->self_));
    browser->designedName_ = TextToUtf8(definition.accessibleName);
    browser->NameForScreenReaders();
    PrepareWebContext(view);
    PagePolicies policies;
    if (FlashSupportBuilt()) {
        policies.showFlash = browser->WhileAlive(
            [](BrowserControl& control, const wxString& address) { control.ShowFlashLater(address); });
        ListenToFlashPages(
            view, browser->WhileAlive([](BrowserControl& control, FlashNews news) { control.OnFlashNews(news); }));
        browser->flashStartWatch_.Bind(wxEVT_TIMER,
                                       [control = browser.get()](wxTimerEvent&) { control->OnFlashStartStalled(); });
    }
    policies.chosen = browser->WhileAlive(
        [](BrowserControl& control, const std::string& address) { return address == control.soundGrant_; });
    policies.silent = browser->WhileAlive([](BrowserControl& control) { return control.silent_; });
    DecidePagePolicies(view, std::move(policies));
    KeepPagesSilent(view, browser->WhileAlive([](BrowserControl& control) { return control.silent_; }));
    browser->SetOffline(definition.browser.offline);
    browser->SetSilent(definition.browser.silent);
    browser->SetFontSize(definition.browser.fontSize);
    if (!definition.browser.url.Empty())
        browser->Navigate(definition.browser.url);
    return browser;
}

BrowserControl::~BrowserControl()
{
    // The web view may outlive this object until its window is deleted.
    view_->Unbind(wxEVT_WEBVIEW_NAVIGATING, &BrowserControl::OnNavigating, this);
    view_->Unbind(wxEVT_WEBVIEW_TITLE_CHANGED, &BrowserControl::OnTitleChanged, this);
}

wxWindow* BrowserControl::Widget() const
{
    return view_;
}

void BrowserControl::Navigate(const Text& address, const Text& title)
{
    if (const std::optional<Text> target = NavigableAddress(address)) {
        ++choiceSerial_;
        flashStartWatch_.Stop();
        restartedFlashPage_.clear();
        chosenTitle_ = TextToUtf8(title);
        chosenTitles_[TextToUtf8(*target)] = chosenTitle_;
        NameForScreenReaders();
        // Only a page of the web can be an emulator page; a view that has shown none may have no page to ask yet.
        if (FlashSupportBuilt() && IsNetworkAddress(view_->GetCurrentURL()))
            TellFlashPageOfLeaving(view_);
        view_->LoadURL(ToWxString(*target));
        GrantSoundToPageAsked(TextToUtf8(*target));
    }
}

void BrowserControl::PrepareFor(const Text& address)
{
    const std::optional<Text> target = NavigableAddress(address);
    if (!target || !FlashSupportBuilt() || offline_)
        return;
    const std::string movie = TextToUtf8(*target);
    const wxString current = view_->GetCurrentURL();
    // Never over a page the user has been shown; over one made ready ahead only for another site.
    const bool readyAhead = !readyAheadAddress_.empty() && current.utf8_string() == readyAheadAddress_;
    if (!IsFlashAddress(movie) || (IsNetworkAddress(current) && !readyAhead) ||
        SameOrigin(current.utf8_string(), movie))
        return;
    if (!readyAhead)
        addressBeforeReadyAhead_ = current;
    const wxString page = wxString::FromUTF8(OriginOf(movie) + "/");
    flashPageAddress_ = page;
    view_->SetPage(FlashPageReadyAhead(), page);
    GrantSoundToPageAsked(page.utf8_string());
    readyAheadAddress_ = soundGrant_;
}

void BrowserControl::SetFontSize(int level)
{
    fontSize_ = std::clamp(level, 0, 4);
    if (view_->CanSetZoomType(wxWEBVIEW_ZOOM_TYPE_TEXT))
        view_->SetZoomType(wxWEBVIEW_ZOOM_TYPE_TEXT);
    view_->SetZoom(static_cast<wxWebViewZoom>(wxWEBVIEW_ZOOM_TINY + fontSize_));
}

void BrowserControl::SetSilent(bool silent)
{
    if (silent == silent_)
        return;
    silent_ = silent;
    view_->RemoveAllUserScripts();
    if (silent_)
        view_->AddUserScript(SilencingScript, wxWEBVIEW_INJECT_AT_DOCUMENT_START);
}

Text BrowserControl::Url() const
{
    const wxString current = view_->GetCurrentURL();
    if (!readyAheadAddress_.empty() && current.utf8_string() == readyAheadAddress_)
        return FromWxString(addressBeforeReadyAhead_);
    return FromWxString(current);
}

Text BrowserControl::PageCaption() const
{
    return FromWxString(view_->GetCurrentTitle());
}

void BrowserControl::OnNavigating(wxWebViewEvent& event)
{
    const wxString address = event.GetURL();
    // Only the web: no page, nor any frame in one, is let to another scheme, the emulator's own included.
    if (!IsNetworkAddress(address) && address != "about:blank") {
        event.Veto();
        return;
    }
    // Working offline, the browser shows only what needs no network.
    if (offline_ && IsNetworkAddress(address)) {
        event.Veto();
        return;
    }
    if (!flashPageAddress_.empty() && address == flashPageAddress_) {
        flashPageAddress_.clear();
        event.Skip();
        return;
    }
    if (IsFlashAddress(address.utf8_string()) && FlashSupportBuilt()) {
        event.Veto();
        ShowFlashLater(address);
        return;
    }
    event.Skip();
}

void BrowserControl::OnTitleChanged(wxWebViewEvent& event)
{
    event.Skip();
    NameForScreenReaders();
}

void BrowserControl::OnAddressChanged()
{
    const char* uri = webkit_web_view_get_uri(static_cast<WebKitWebView*>(view_->GetNativeBackend()));
    const auto chosen = uri != nullptr ? chosenTitles_.find(uri) : chosenTitles_.end();
    if (chosen == chosenTitles_.end() || chosen->second == chosenTitle_)
        return;
    chosenTitle_ = chosen->second;
    NameForScreenReaders();
    if (chosenPageShown_)
        chosenPageShown_(TextFromUtf8(chosenTitle_));
}

void BrowserControl::NameForScreenReaders()
{
    // A page's own title says best what it is; the program's choice comes next.
    const std::string title = view_->GetCurrentTitle().utf8_string();
    const std::string& name = !title.empty() ? title : !chosenTitle_.empty() ? chosenTitle_ : designedName_;
    SetAccessibleName(static_cast<GtkWidget*>(view_->GetNativeBackend()), name);
}

void BrowserControl::ShowFlashLater(const wxString& address)
{
    // Not from inside the engine's own decision about a navigation: showing the movie starts another one.
    view_->CallAfter(WhileAlive([address, choice = choiceSerial_](BrowserControl& control) {
        if (control.choiceSerial_ == choice)
            control.ShowFlash(address);
    }));
}

void BrowserControl::ShowFlash(const wxString& address)
{
    // The emulator page showing a movie of the same site plays the next one itself: its WebAssembly module is
    // compiled already. Any other page of that site declines, and the emulator page is loaded.
    if (SameOrigin(view_->GetCurrentURL().utf8_string(), address.utf8_string())) {
        const int serial = ++handOverSerial_;
        HandOverFlash(view_, address.utf8_string(), TitleChosenFor(address),
                      WhileAlive([serial, choice = choiceSerial_, address](BrowserControl& control, bool taken) {
                          // A later choice or hand-over has replaced this one, or the page plays the movie.
                          if (control.handOverSerial_ == serial && control.choiceSerial_ == choice && !taken)
                              control.LoadFlashPage(address);
                      }));
        return;
    }
    LoadFlashPage(address);
}

void BrowserControl::LoadFlashPage(const wxString& address)
{
    flashPageAddress_ = address;
    view_->SetPage(FlashPage(TitleChosenFor(address)), address);
    GrantSoundToPageAsked(address.utf8_string());
}

void BrowserControl::OnFlashNews(FlashNews news)
{
    if (news == FlashNews::Starting)
        flashStartWatch_.StartOnce(FlashStartMilliseconds);
    else if (news == FlashNews::Settled)
        flashStartWatch_.Stop();
}

void BrowserControl::OnFlashStartStalled()
{
    // The emulator page was given a movie long ago and has shown nothing of it, nor said why not: it is stuck, in its
    // script or in its drawing. The movie starts again in a fresh page and web process, once for each choice: a
    // movie that hangs every emulator leaves its page showing that it is still loading.
    const wxString address = view_->GetCurrentURL();
    if (!IsNetworkAddress(address) || address == restartedFlashPage_)
        return;
    restartedFlashPage_ = address;
    ++handOverSerial_; // an answer still awaited from the stuck page no longer counts
    EndWebProcess(view_, WhileAlive([choice = choiceSerial_, address](BrowserControl& control) {
                      if (control.choiceSerial_ == choice)
                          control.LoadFlashPage(address);
                  }));
}

const std::string& BrowserControl::TitleChosenFor(const wxString& address) const
{
    // The view's address may have moved since the choice: a navigation that the program turned into a hand-over
    // goes back to the page before, which was chosen under its own title.
    const auto chosen = chosenTitles_.find(address.utf8_string());
    return chosen != chosenTitles_.end() ? chosen->second : chosenTitle_;
}

void BrowserControl::GrantSoundToPageAsked(const std::string& address)
{
    // The engine names the navigation as it has written the address down, which is how the view names it now.
    const char* asked = webkit_web_view_get_uri(static_cast<WebKitWebView*>(view_->GetNativeBackend()));
    soundGrant_ = asked != nullptr ? asked : address;
}
