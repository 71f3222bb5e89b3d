#include "platform/ui/keyboard_focus.h"

#include "platform/ui/window_layer_internal.h"
#include "platform/window_model/key_routing.h"

#include <optional>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/webview.h>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

using namespace window_layer;

namespace {

KeyRouting keyRouting;

// The control of the window that holds the toolkit's focus widget of the window.
ControlState* FocusedControl(WindowState& window)
{
    GtkWidget* focused = gtk_window_get_focus(GTK_WINDOW(window.frame->GetHandle()));
    if (focused == nullptr)
        return nullptr;
    for (ControlState& control : window.controls) {
        GtkWidget* widget = control.widget ? control.widget->GetHandle() : nullptr;
        if (widget != nullptr && (focused == widget || gtk_widget_is_ancestor(focused, widget)))
            return &control;
    }
    return nullptr;
}

WindowState* ActiveWindow()
{
    for (auto& window : Registry().Windows()) {
        if (!window->destroying && window->frame->IsActive())
            return window.get();
    }
    return nullptr;
}

// Where the program puts the focus in a window: browsers are the user's to enter.
ControlState* FirstControlForTheFocus(WindowState& window)
{
    for (ControlState& control : window.controls) {
        if (control.widget != nullptr && !control.browser && control.widget->IsShown() && control.widget->IsEnabled())
            return &control;
    }
    return nullptr;
}

// The window's own client area takes the focus when no control has it: the window then sees every key itself.
void FocusNoControl(WindowState& window)
{
    GtkWidget* clientArea = window.clientArea->GetHandle();
    gtk_widget_set_can_focus(clientArea, TRUE);
    gtk_widget_grab_focus(clientArea);
}

bool MoveToNextPane(WindowState& window, std::uint32_t time)
{
    WindowState* next = window.definition->nextPane ? FindOpenWindow(window.definition->nextPane) : nullptr;
    if (next == nullptr || !next->frame->IsShown() || !next->frame->IsEnabled())
        return false;
    Focus(*next, FirstControlForTheFocus(*next), time);
    return true;
}

// The keys that windows bind to the player's commands, as the display server names them: one table for the keys that
// reach a window and those that reach a browser control.
struct KeyName
{
    guint keyval;
    BoundKey key;
};
constexpr KeyName BoundKeys[] = {
    {GDK_KEY_Escape, BoundKey::Escape},
    {GDK_KEY_space, BoundKey::Space},
    {GDK_KEY_F11, BoundKey::F11},
    {GDK_KEY_n, BoundKey::N},
    {GDK_KEY_p, BoundKey::P},
    {GDK_KEY_AudioPlay, BoundKey::MediaPlayPause},
    {GDK_KEY_AudioPause, BoundKey::MediaPlayPause},
    {GDK_KEY_AudioStop, BoundKey::MediaStop},
    {GDK_KEY_AudioNext, BoundKey::MediaNext},
    {GDK_KEY_AudioPrev, BoundKey::MediaPrevious},
};

std::optional<BoundKey> BoundKeyOf(guint keyval)
{
    const guint lower = gdk_keyval_to_lower(keyval); // N with Caps Lock on
    for (const KeyName& name : BoundKeys) {
        if (name.keyval == lower)
            return name.key;
    }
    return std::nullopt;
}

// F10 opens the menu bar's first menu with its first entry chosen, so that Enter runs it and the arrows go on from
// it: the way the menu's mnemonic opens it, in one step. (The toolkit's own F10 highlights the entry without choosing
// it, and only in the window the key arrived in.)
bool OpenFirstMenu(WindowState& window)
{
    wxMenuBar* bar = window.frame->GetMenuBar();
    if (bar == nullptr || !gtk_widget_get_mapped(bar->GetHandle()))
        return false;
    GList* items = gtk_container_get_children(GTK_CONTAINER(bar->GetHandle()));
    GtkWidget* first = items != nullptr && GTK_IS_MENU_ITEM(items->data) ? GTK_WIDGET(items->data) : nullptr;
    g_list_free(items);
    if (first == nullptr || !gtk_widget_is_sensitive(first))
        return false;
    gtk_widget_mnemonic_activate(first, FALSE);
    return true;
}

// F10 in a window without a menu opens the menu of the window F6 leads to, as though the user had gone there first:
// that window is activated with its first control focused, and its menu opens as it becomes active.
bool OpenNextPanesMenu(WindowState& window, std::uint32_t time)
{
    WindowState* next = window.definition->nextPane ? FindOpenWindow(window.definition->nextPane) : nullptr;
    if (window.frame->GetMenuBar() != nullptr || next == nullptr || next->frame->GetMenuBar() == nullptr ||
        !next->frame->IsShown() || !next->frame->IsEnabled())
        return false;
    next->menuOnActivation = true;
    Focus(*next, FirstControlForTheFocus(*next), time);
    if (next->frame->IsActive()) {
        next->menuOnActivation = false;
        OpenFirstMenu(*next);
    }
    return true;
}

// Runs the window's binding of the key; browserFocused: only a binding that holds even then.
bool RunKeyBinding(WindowState& window, guint keyval, bool browserFocused)
{
    const std::optional<BoundKey> key = BoundKeyOf(keyval);
    if (!key)
        return false;
    for (const KeyBinding& binding : window.definition->keys) {
        if (binding.key == *key && (binding.evenInBrowser || !browserFocused))
            return BrowserCommand(window.definition->player, binding.command);
    }
    return false;
}

gboolean OnBrowserKey(GtkWidget* widget, GdkEventKey* event, gpointer)
{
    if ((event->state & gtk_accelerator_get_default_mod_mask()) != 0 || !EventsDelivered())
        return FALSE;
    for (auto& window : Registry().Windows()) {
        for (ControlState& control : window->controls) {
            if (!control.browser || !control.widget || window->destroying ||
                static_cast<GtkWidget*>(static_cast<wxWebView*>(control.widget)->GetNativeBackend()) != widget)
                continue;
            if (event->keyval == GDK_KEY_F6)
                return HandleWindowKey(*window, WXK_F6, event->keyval, event->time);
            return RunKeyBinding(*window, event->keyval, true);
        }
    }
    return FALSE;
}

} // namespace

bool HandleWindowKey(WindowState& window, int keyCode, unsigned keyval, std::uint32_t time)
{
    if (!EventsDelivered() || window.destroying)
        return false;
    const ControlState* focusedControl = FocusedControl(window);
    if (RunKeyBinding(window, keyval, focusedControl != nullptr && focusedControl->browser))
        return true;
    switch (keyCode) {
    case WXK_ESCAPE: {
        const ControlState* focused = FocusedControl(window);
        if (!window.definition->escCloses || (focused != nullptr && focused->browser))
            return false;
        window.frame->Close();
        return true;
    }
    case WXK_F6:
        return MoveToNextPane(window, time);
    case WXK_F10:
        return OpenFirstMenu(window) || OpenNextPanesMenu(window, time);
    case WXK_TAB:
        // From the window itself into its first control, a browser too: the user has asked for it.
        if (FocusedControl(window) != nullptr)
            return false;
        for (ControlState& control : window.controls) {
            if (control.widget != nullptr && control.widget->IsShown() && control.widget->IsEnabled()) {
                control.widget->SetFocus();
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

void LeaveBrowserWithF6(WindowState&, ControlState& browser)
{
    // Ahead of the engine's own handler, which hands every key to the page first.
    g_signal_connect(static_cast<wxWebView*>(browser.widget)->GetNativeBackend(), "key-press-event",
                     G_CALLBACK(OnBrowserKey), nullptr);
}

void FocusOnArrival(WindowState& window)
{
    if (ControlState* control = FirstControlForTheFocus(window))
        control->widget->SetFocus();
    else
        FocusNoControl(window);
}

void Focus(WindowState& window, ControlState* control, std::uint32_t time)
{
    if (control != nullptr && control->listBox != nullptr) {
        // The toolkit's list selects its first row when it takes the focus without a current row; the program's
        // move of the focus selects nothing. The row stays current, and Enter plays it.
        const std::int32_t selected = ListBoxSelection(*control);
        control->widget->SetFocus();
        if (ListBoxSelection(*control) != selected)
            SetListBoxSelection(*control, selected);
    } else if (control != nullptr) {
        control->widget->SetFocus();
    } else {
        FocusNoControl(window);
    }
    Activate(window, time);
}

void Activate(WindowState& window, std::uint32_t time)
{
    if (window.frame->IsIconized())
        window.frame->Iconize(false);
    if (!window.frame->IsActive())
        keyRouting.Asked(window.definition, KeyRouting::Clock::now());
    gtk_window_present_with_time(GTK_WINDOW(window.frame->GetHandle()), time);
}

WindowState* WindowForKey(WindowState& window)
{
    const auto* owner =
        static_cast<const WindowDefinition*>(keyRouting.Route(window.definition, KeyRouting::Clock::now()));
    WindowState* target = owner != window.definition ? FindOpenWindow(owner) : nullptr;
    if (target == nullptr || !target->frame->IsShown() || !target->frame->IsEnabled())
        return &window;
    return target;
}

void WindowActivated(WindowState& window)
{
    keyRouting.Activated(window.definition);
    const bool menuAsked = window.menuOnActivation;
    for (auto& open : Registry().Windows())
        open->menuOnActivation = false; // asked of a window that another one's activation has passed over
    if (!menuAsked || window.destroying)
        return;
    // Once the activation has been handled to its end, the focus inside the window included: a menu that took the
    // keyboard while the window was still coming up would leave the window without a focus widget as it closes.
    wxTheApp->CallAfter([definition = window.definition] {
        if (WindowState* activated = FindOpenWindow(definition); activated && activated->frame->IsActive())
            OpenFirstMenu(*activated);
    });
}

void WindowGone(WindowState& window)
{
    keyRouting.Gone(window.definition);
}

void FocusControl(const ControlRef& ref)
{
    if (ControlState* control = FindOpenControl(ref); control && EventsDelivered())
        Focus(*FindOpenWindow(ref.window), control, LatestUserTime());
}

std::uint32_t LatestUserTime()
{
#ifdef GDK_WINDOWING_X11
    GdkDisplay* display = gdk_display_get_default();
    if (GDK_IS_X11_DISPLAY(display))
        return gdk_x11_display_get_user_time(display);
#endif
    return GDK_CURRENT_TIME;
}

struct FocusReturn::Noted
{
    const WindowDefinition* window = nullptr;
    std::optional<ControlRef> control;
};

FocusReturn::FocusReturn() : noted_(std::make_unique<Noted>())
{
    // The window the program is activating, until the window manager has done so, is the one the user is in: a
    // dialog that follows another at once (the search's message after its input box) gives the focus back to it.
    const auto* activating = static_cast<const WindowDefinition*>(keyRouting.Route(nullptr, KeyRouting::Clock::now()));
    WindowState* active = activating != nullptr ? FindOpenWindow(activating) : nullptr;
    if (active == nullptr)
        active = ActiveWindow();
    if (active != nullptr) {
        noted_->window = active->definition;
        if (const ControlState* control = FocusedControl(*active))
            noted_->control = ControlRef{active->definition, control->definition->id};
    }
}

void FocusReturn::PassKeyboardFocus() const
{
    WindowState* window = noted_->window ? FindOpenWindow(noted_->window) : nullptr;
    GdkWindow* native =
        window != nullptr ? gtk_widget_get_window(static_cast<GtkWidget*>(window->frame->GetHandle())) : nullptr;
    if (native == nullptr || !GDK_IS_X11_WINDOW(native) || !gdk_window_is_viewable(native))
        return;
    // The program has the focus, and gives it to a window of its own, as the display server's conventions allow.
    XSetInputFocus(GDK_WINDOW_XDISPLAY(native), GDK_WINDOW_XID(native), RevertToParent, LatestUserTime());
}

FocusReturn::~FocusReturn()
{
    WindowState* window = noted_->window ? FindOpenWindow(noted_->window) : nullptr;
    if (window == nullptr || !EventsDelivered())
        return;
    Focus(*window, noted_->control ? FindOpenControl(*noted_->control) : nullptr, LatestUserTime());
}
