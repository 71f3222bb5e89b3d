#include "platform/ui/keyboard_focus.h"
#include "platform/ui/window_layer_internal.h"

#include <gtk/gtk.h>
#include <wx/frame.h>

// A browser control fills the screen alone: its window goes fullscreen with the control over its whole client area,
// the windows it owns hide, and its geometry events rest, so that nothing docked follows the window across the
// screen. Back in the window everything is as before: the control's rectangle, the owned windows, the window's
// own rectangle (the events then say where it is, so that what is docked to it docks again), and the focus.

namespace window_layer {
namespace {

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer frame)
{
    WindowState* window = Registry().FindByFrame(static_cast<wxWindow*>(frame));
    if (window == nullptr || window->filling == 0 || (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) == 0)
        return FALSE;
    if ((event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0) {
        window->fullscreenShown = true;
    } else if (window->fullscreenShown) {
        // The desktop ended it (its own key, another program's window): the player is told, and orders the
        // window back.
        const int id = window->filling;
        for (ControlState& control : window->controls) {
            if (control.definition->id == id && control.browser) {
                control.browser->ScreenTakenBack();
                break;
            }
        }
    }
    return FALSE;
}

} // namespace

void FillScreen(WindowState& window, ControlState& control, bool fill)
{
    if (!fill) {
        if (window.filling == control.definition->id)
            BackInWindow(window);
        return;
    }
    if (window.filling != 0 || window.destroying)
        return;
    if (!window.watchesItsState) {
        g_signal_connect(window.frame->GetHandle(), "window-state-event", G_CALLBACK(OnWindowState), window.frame);
        window.watchesItsState = true;
    }
    window.focusBeforeFullscreen = std::make_unique<FocusReturn>();
    window.filling = control.definition->id;
    window.fullscreenShown = false;
    for (auto& other : Registry().Windows()) {
        if (other->owner == window.definition && !other->destroying && other->frame->IsShown()) {
            WindowGone(*other);
            other->frame->Hide();
            window.hiddenWhileFullscreen.push_back(other->definition);
        }
    }
    window.frame->ShowFullScreen(true);
    FitFillingControl(window);
    // Keys reach the window on the screen, wherever the focus was.
    Focus(window, nullptr, LatestUserTime());
}

void FitFillingControl(WindowState& window)
{
    for (ControlState& control : window.controls) {
        if (control.definition->id == window.filling) {
            const wxSize client = window.frame->GetClientSize();
            control.widget->SetSize(0, 0, client.x, client.y);
            control.widget->Raise();
        }
    }
}

void BackInWindow(WindowState& window)
{
    const int id = window.filling;
    window.filling = 0;
    window.frame->ShowFullScreen(false);
    for (ControlState& control : window.controls) {
        if (control.definition->id == id) {
            const Rect& r = control.rect;
            control.widget->SetSize(r.left, r.top, r.width, r.height, wxSIZE_ALLOW_MINUS_ONE);
        }
    }
    window.geometry->Returning();
    for (const WindowDefinition* hidden : std::exchange(window.hiddenWhileFullscreen, {})) {
        if (WindowState* owned = FindOpenWindow(hidden)) {
            // Shown again, not activated: a window manager that activates each window it maps (mutter) would
            // otherwise take the focus from where it goes back below.
            GtkWindow* native = GTK_WINDOW(owned->frame->GetHandle());
            gtk_window_set_focus_on_map(native, FALSE);
            ShowWindow(*owned, true);
            gtk_window_set_focus_on_map(native, TRUE);
        }
    }
    // Where the window is now, for what is docked to it.
    RaiseWindowEvent(window.definition, &WindowDefinition::positionChanged);
    RaiseWindowEvent(window.definition, &WindowDefinition::sizeChanged);
    window.focusBeforeFullscreen.reset();
}

} // namespace window_layer
