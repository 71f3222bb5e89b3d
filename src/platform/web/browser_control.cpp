#include "platform/web/browser_control.h"

#include "common/code_page.h"
#include "common/session_bus.h"
#include "platform/player/browser_address.h"
#include "platform/toolkit/accessibility.h"
#include "platform/toolkit/wx_text.h"
#include "platform/web/flash_content.h"
#include "platform/web/page_policies.h"
#include "platform/web/signal_data.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <utility>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <wx/webview.h>

namespace {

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

// The engine's web processes publish a media control of their own on the session bus for any page that plays
// sound, one that shows nothing and does nothing, beside the program's own. No setting of the engine's stops that;
// web processes that find no session bus do not. The program's own connection to the bus stays open for good: the
// engine looks up the accessibility bus on it for the web processes it starts, so that screen readers still read
// the pages. The variable is overwritten in place, so other threads reading the environment meanwhile see one
// value or the other.
void KeepWebProcessesOffTheSessionBus()
{
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    const std::string found = address != nullptr ? address : "";
    g_free(address);
    NoteSessionBusAddress(found);
    // No bus is started for it ("autolaunch:" would).
    static GDBusConnection* const programsOwn = found.empty() || found.starts_with("autolaunch:")
                                                    ? nullptr
                                                    : g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // The shared connection ends the process when the bus closes; the program goes on without its bus instead.
    if (programsOwn != nullptr)
        g_dbus_connection_set_exit_on_close(programsOwn, FALSE);
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null", TRUE);
}

// Before the first web view: the engine applies the context's settings to the web processes it starts later.
void KeepWebsiteDataInMemory()
{
    if (inMemoryContext != nullptr)
        return;
    KeepWebProcessesOffTheSessionBus();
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

// The engine's signals reach the control for as long as it lives.
using WeakControl = std::weak_ptr<BrowserControl*>;

BrowserControl* Alive(gpointer data)
{
    const auto control = static_cast<WeakControl*>(data)->lock();
    return control ? *control : nullptr;
}

void OnUriNotified(GObject* view, GParamSpec*, gpointer data)
{
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
    if (BrowserControl* control = Alive(data); control != nullptr && uri != nullptr)
        control->OnAddressChanged(uri);
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    const char* uri = webkit_web_view_get_uri(view);
    if (BrowserControl* control = Alive(data); control != nullptr && uri != nullptr && event == WEBKIT_LOAD_COMMITTED)
        control->OnLoadCommitted(uri);
}

gboolean OnEngineLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error, gpointer data)
{
    // Before it committed, a navigation that was cancelled or refused by a policy leaves the page before as it is;
    // any other failure is shown on an error page of the engine's.
    const bool pageKept =
        event != WEBKIT_LOAD_COMMITTED &&
        (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
         g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE));
    if (BrowserControl* control = Alive(data); control != nullptr && uri != nullptr)
        control->OnLoadFailed(uri, pageKept);
    return FALSE;
}

void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data)
{
    if (BrowserControl* control = Alive(data))
        control->OnWebProcessEnded(reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API);
}

void OnResponsivenessNotified(GObject* view, GParamSpec*, gpointer data)
{
    if (BrowserControl* control = Alive(data))
        control->OnResponsivenessChanged(webkit_web_view_get_is_web_process_responsive(WEBKIT_WEB_VIEW(view)));
}

gboolean OnEnterFullscreen(WebKitWebView*, gpointer data)
{
    if (BrowserControl* control = Alive(data))
        control->OnPageFullscreen(true);
    return FALSE; // the engine goes on: the page's element fills the view
}

gboolean OnLeaveFullscreen(WebKitWebView*, gpointer data)
{
    if (BrowserControl* control = Alive(data))
        control->OnPageFullscreen(false);
    return FALSE;
}

// The player's own entries, after the engine's, in the menu of a right-click.
gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer data)
{
    BrowserControl* control = Alive(data);
    if (control == nullptr)
        return FALSE;
    webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    for (const BrowserControl::MenuEntry& entry : control->PlayerMenuEntries()) {
        GSimpleAction* action = g_simple_action_new(entry.name, nullptr);
        g_simple_action_set_enabled(action, entry.enabled);
        ConnectWithData(action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer chosen) {
                            (*static_cast<std::function<void()>*>(chosen))();
                        }),
                        std::make_unique<std::function<void()>>(entry.chosen));
        webkit_context_menu_append(menu,
                                   webkit_context_menu_item_new_from_gaction(G_ACTION(action), entry.label, nullptr));
        g_object_unref(action);
    }
    return FALSE;
}

const char* HistoryStepName(HistoryStep step)
{
    return step == HistoryStep::Push ? "push" : step == HistoryStep::Replace ? "replace" : "keep";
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
    view->Bind(wxEVT_WEBVIEW_TITLE_CHANGED, &BrowserControl::OnTitleChanged, browser.get());
    browser->ConnectEngineSignals();
    browser->designedName_ = TextToUtf8(definition.accessibleName);
    browser->NameForScreenReaders();
    PrepareWebContext(view);
    PagePolicies policies;
    policies.offline = browser->WhileAlive([](BrowserControl& control) { return control.offline_; });
    policies.silent = browser->WhileAlive([](BrowserControl& control) { return control.silent_; });
    policies.chosen = browser->WhileAlive(
        [](BrowserControl& control, const std::string& address) { return address == control.soundGrant_; });
    policies.playerPage = browser->WhileAlive(
        [](BrowserControl& control, const std::string& address) { return control.player_.Ordered(address); });
    if (FlashSupportBuilt()) {
        // Not from inside the engine's own decision about a navigation: showing the movie starts another one.
        // A navigation belongs to the choice made when the engine started it; what the engine decides about its
        // answer later, once the user has chosen another episode, is dropped.
        policies.navigating = browser->WhileAlive(
            [](BrowserControl& control, const std::string& address) { control.player_.NavigationStarted(address); });
        policies.showFlash = browser->WhileAlive([](BrowserControl& control, const std::string& address) {
            const int choice = control.player_.ChoiceOf(address);
            control.view_->CallAfter(control.WhileAlive(
                [address, choice](BrowserControl& later) { later.player_.MovieFound(address, choice); }));
        });
        ListenToFlashPages(view, browser->WhileAlive([](BrowserControl& control, const std::string& words) {
            if (const std::optional<PageReport> report = ParsePageReport(words))
                control.player_.Reported(*report);
        }));
    }
    DecidePagePolicies(view, std::move(policies));
    browser->SetOffline(definition.browser.offline);
    browser->SetSilent(definition.browser.silent);
    browser->SetFontSize(definition.browser.fontSize);
    if (!definition.browser.url.Empty())
        browser->Navigate(definition.browser.url);
    return browser;
}

BrowserControl::BrowserControl(wxWebView* view) : view_(view), player_(*this, FlashSupportBuilt()) {}

void BrowserControl::ConnectEngineSignals()
{
    gpointer native = view_->GetNativeBackend();
    const auto Connect = [&](const char* signal, GCallback handler) {
        ConnectWithData(native, signal, handler, std::make_unique<WeakControl>(self_));
    };
    Connect("notify::uri", G_CALLBACK(OnUriNotified));
    Connect("load-changed", G_CALLBACK(OnLoadChanged));
    Connect("load-failed", G_CALLBACK(OnEngineLoadFailed));
    Connect("web-process-terminated", G_CALLBACK(OnWebProcessTerminated));
    Connect("notify::is-web-process-responsive", G_CALLBACK(OnResponsivenessNotified));
    Connect("enter-fullscreen", G_CALLBACK(OnEnterFullscreen));
    Connect("leave-fullscreen", G_CALLBACK(OnLeaveFullscreen));
    Connect("context-menu", G_CALLBACK(OnContextMenu));
}

BrowserControl::~BrowserControl()
{
    // The web view may outlive this object until its window is deleted.
    view_->Unbind(wxEVT_WEBVIEW_TITLE_CHANGED, &BrowserControl::OnTitleChanged, this);
}

wxWindow* BrowserControl::Widget() const
{
    return view_;
}

void BrowserControl::Navigate(const Text& address, const Text& title)
{
    if (const std::optional<Text> target = NavigableAddress(address)) {
        player_.Choose(TextToUtf8(*target), TextToUtf8(title));
        NameForScreenReaders();
    }
}

void BrowserControl::PlaylistAppended(const std::optional<PlaylistEpisode>& episode)
{
    if (!episode) {
        player_.PlaylistAppended(std::nullopt);
        return;
    }
    Playlist::Episode told{TextToUtf8(episode->title), std::nullopt};
    if (const std::optional<Text> target = episode->address ? NavigableAddress(*episode->address) : std::nullopt)
        told.address = TextToUtf8(*target);
    player_.PlaylistAppended(std::move(told));
}

void BrowserControl::PrepareFor(const Text& address)
{
    const std::optional<Text> target = NavigableAddress(address);
    if (!target || !FlashSupportBuilt() || offline_)
        return;
    if (!player_.ShowsReadyAhead())
        addressBeforeReadyAhead_ = view_->GetCurrentURL();
    player_.Prepare(TextToUtf8(*target));
}

void BrowserControl::SetFontSize(int level)
{
    fontSize_ = std::clamp(level, 0, 4);
    if (view_->CanSetZoomType(wxWEBVIEW_ZOOM_TYPE_TEXT))
        view_->SetZoomType(wxWEBVIEW_ZOOM_TYPE_TEXT);
    view_->SetZoom(static_cast<wxWebViewZoom>(wxWEBVIEW_ZOOM_TINY + fontSize_));
}

Text BrowserControl::Url() const
{
    if (player_.ShowsReadyAhead())
        return FromWxString(addressBeforeReadyAhead_);
    return FromWxString(view_->GetCurrentURL());
}

Text BrowserControl::PageCaption() const
{
    return FromWxString(view_->GetCurrentTitle());
}

void BrowserControl::OnTitleChanged(wxWebViewEvent& event)
{
    event.Skip();
    NameForScreenReaders();
}

void BrowserControl::OnAddressChanged(const std::string& address)
{
    player_.AddressShown(address);
}

void BrowserControl::OnLoadCommitted(const std::string& address)
{
    player_.LoadCommitted(address);
}

void BrowserControl::OnLoadFailed(const std::string& address, bool pageKept)
{
    // After what the engine decided about the same navigation, which reaches the player from the event loop.
    view_->CallAfter(
        WhileAlive([address, pageKept](BrowserControl& control) { control.player_.LoadFailed(address, pageKept); }));
}

void BrowserControl::OnWebProcessEnded(bool asked)
{
    player_.WebProcessEnded(asked);
}

void BrowserControl::OnResponsivenessChanged(bool responsive)
{
    player_.ResponsivenessChanged(responsive);
}

void BrowserControl::OnPageFullscreen(bool full)
{
    player_.PageFullscreen(full);
}

std::vector<BrowserControl::MenuEntry> BrowserControl::PlayerMenuEntries()
{
    const auto Chosen = [this](PlayerCommand command) {
        return WhileAlive([command](BrowserControl& control) { control.player_.Command(command); });
    };
    const Player::Status status = player_.PlaybackStatus();
    return {
        {"player-fullscreen", player_.Fullscreen() ? "退出全屏" : "全屏", true,
         Chosen(PlayerCommand::ToggleFullscreen)},
        {"player-pause", status == Player::Status::Paused ? "继续播放" : "暂停", status != Player::Status::Stopped,
         Chosen(PlayerCommand::PlayPause)},
    };
}

void BrowserControl::FillScreen(bool fill)
{
    if (windowOrders_.fillScreen)
        windowOrders_.fillScreen(fill);
}

void BrowserControl::EndPageFullscreen()
{
    view_->RunScriptAsync("if (document.fullscreenElement) document.exitFullscreen();");
}

void BrowserControl::PlaybackChanged()
{
    NameForScreenReaders(); // the title shown may be another: a row the player chose itself
    if (playbackChanged_)
        playbackChanged_();
}

void BrowserControl::NameForScreenReaders()
{
    // A page's own title says best what it is; the program's choice comes next.
    const std::string title = view_->GetCurrentTitle().utf8_string();
    const std::string& chosen = player_.ShownTitle();
    const std::string& name = !title.empty() ? title : !chosen.empty() ? chosen : designedName_;
    SetAccessibleName(static_cast<GtkWidget*>(view_->GetNativeBackend()), name);
    ExposeAsEmbedded(view_->GetHandle(), name);
}

void BrowserControl::GrantSoundToPageAsked(const std::string& address)
{
    // The engine names the navigation as it has written the address down, which is how the view names it now.
    const char* asked = webkit_web_view_get_uri(static_cast<WebKitWebView*>(view_->GetNativeBackend()));
    soundGrant_ = asked != nullptr ? asked : address;
}

void BrowserControl::LoadPlayerPage(const PlayerPageLoad& load)
{
    ForgetHold();
    const wxString address = wxString::FromUTF8(load.address);
    view_->SetPage(FlashPage(load), address);
    GrantSoundToPageAsked(load.address);
}

void BrowserControl::LoadAddress(const std::string& address)
{
    ForgetHold();
    view_->LoadURL(wxString::FromUTF8(address));
    GrantSoundToPageAsked(address);
}

void BrowserControl::Play(int choice, const std::string& address, const std::string& title, HistoryStep step)
{
    ForgetHold();
    const std::string arguments = std::to_string(choice) + ", " + JavaScriptString(address) + ", " +
                                  JavaScriptString(title) + ", " + JavaScriptString(HistoryStepName(step));
    OrderPlayerPage(view_, "play", arguments, WhileAlive([choice](BrowserControl& control, PlayAnswer answer) {
                        control.player_.PlayAnswered(choice, answer);
                    }));
}

void BrowserControl::Stop(bool discard)
{
    OrderPlayerPage(view_, "stop", discard ? "true" : "false");
}

void BrowserControl::Fail(int choice, const std::string& message)
{
    OrderPlayerPage(view_, "fail", std::to_string(choice) + ", " + JavaScriptString(message));
}

void BrowserControl::Pause()
{
    OrderHold(true);
}

void BrowserControl::Resume()
{
    OrderHold(false);
}

void BrowserControl::OrderHold(bool held)
{
    // One order on its way at a time: a burst of pauses and resumes reaches the page as the last of them.
    holdWanted_ = held;
    if (!holdOnItsWay_)
        SendHold();
}

void BrowserControl::SendHold()
{
    const bool held = holdWanted_ == true;
    holdOnItsWay_ = true;
    OrderPlayerPage(view_, held ? "pause" : "resume", "", WhileAlive([held](BrowserControl& control, PlayAnswer) {
                        control.holdOnItsWay_ = false;
                        if (control.holdWanted_ && *control.holdWanted_ != held)
                            control.SendHold();
                    }));
}

void BrowserControl::ForgetHold()
{
    // The next movie starts as it is, and an order that may never be answered (the page replaced) holds none back.
    holdWanted_.reset();
    holdOnItsWay_ = false;
}

void BrowserControl::EndWebProcess()
{
    ForgetHold();
    webkit_web_view_terminate_web_process(static_cast<WebKitWebView*>(view_->GetNativeBackend()));
}

void BrowserControl::ShowTitle(const std::string& title)
{
    NameForScreenReaders();
    if (chosenPageShown_)
        chosenPageShown_(TextFromUtf8(title));
}

void BrowserControl::StartWatch(std::chrono::milliseconds time)
{
    watch_.StartOnce(time);
}

void BrowserControl::StopWatch()
{
    watch_.Stop();
}

std::chrono::milliseconds BrowserControl::Now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

void BrowserControl::Announce(const std::string& text)
{
    AnnounceToScreenReaders(*view_, text);
}

void BrowserControl::ShowNotice(const std::string& text)
{
    OrderPlayerPage(view_, "notice", JavaScriptString(text));
}

int BrowserControl::SelectedRow()
{
    return windowOrders_.selectedRow ? windowOrders_.selectedRow() : -1;
}

void BrowserControl::ShowEpisode(int row, const std::string& title)
{
    if (windowOrders_.showEpisode)
        windowOrders_.showEpisode(row, TextFromUtf8(title));
}

void BrowserControl::Raise()
{
    if (windowOrders_.raise)
        windowOrders_.raise();
}

void BrowserControl::Quit()
{
    if (windowOrders_.quit)
        windowOrders_.quit();
}
