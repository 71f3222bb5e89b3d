#include "platform/ui/layer_frame.h"

#include "platform/ui/keyboard_focus.h"
#include "platform/ui/window_layer_internal.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

using namespace window_layer;

LayerFrame::LayerFrame(wxWindow* parent, const wxString& caption, const Rect& rect, long style)
    : wxFrame(parent, wxID_ANY, caption, wxPoint(rect.left, rect.top), wxSize(rect.width, rect.height), style)
{
    Bind(wxEVT_MOVE, &LayerFrame::OnMove, this);
    Bind(wxEVT_SIZE, &LayerFrame::OnSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &LayerFrame::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &LayerFrame::OnCharHook, this);
    Bind(wxEVT_TIMER, &LayerFrame::OnRecheck, this);
    Bind(wxEVT_ACTIVATE, &LayerFrame::OnActivate, this);
    // The map and unmap notifications from the X server, which the window manager sends only once it has taken the
    // window; no wxWidgets event tells them apart from the toolkit's own show.
    GtkWidget* widget = static_cast<GtkWidget*>(GetHandle());
    g_signal_connect(widget, "map-event", G_CALLBACK(OnMapChange), this);
    g_signal_connect(widget, "unmap-event", G_CALLBACK(OnMapChange), this);
}

int LayerFrame::OnMapChange(void*, void* event, void* frame)
{
    auto* self = static_cast<LayerFrame*>(frame);
    self->mapped_ = static_cast<GdkEventAny*>(event)->type == GDK_MAP;
    if (WindowState* window = Registry().FindByFrame(self))
        OnNativeGeometry(*window);
    return FALSE; // wxWidgets' own handlers follow
}

// Before its first show, wxWidgets realizes the frame with a 2x1 placeholder allocation, so that it can ask the
// window manager for the frame's extents before the window is mapped. A window manager that answers with a
// configure notify of the window's current size (openbox does) makes GTK lay the window out at 2x1 when it is
// shown: narrower than the menu bar's item (a GTK warning) and reported as the window's size. Given the size GTK
// would ask the window manager for, the frame is realized at that size, and wxWidgets keeps it.
bool LayerFrame::Show(bool show)
{
    auto* widget = static_cast<GtkWidget*>(GetHandle());
    if (show && !IsShown() && !gtk_widget_get_realized(widget)) {
        int width = 0;
        int height = 0;
        gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
        GtkAllocation allocation;
        gtk_widget_get_allocation(widget, &allocation);
        allocation.width = std::max(width, 1);
        allocation.height = std::max(height, 1);
        gtk_widget_set_allocation(widget, &allocation);
    }
    return wxFrame::Show(show);
}

// wxWidgets places a frame by one record of frame extents kept for all its windows decorated alike, not by the
// window's own. A window manager that decorates two such windows differently (icewm gives a window of fixed size a
// thinner frame) has each reported off by the other's extents: taken for a move, answered, moved back, for ever.
// The window's position is its client area's on the screen less its own extents, and wxWidgets is told it, so that
// a move to it is not taken for one already made.
wxRect LayerFrame::OuterRect()
{
#ifdef GDK_WINDOWING_X11
    GdkWindow* native = gtk_widget_get_window(m_widget);
    if (mapped_ && !IsFullScreen() && native != nullptr && GDK_IS_X11_WINDOW(native)) {
        int x = 0;
        int y = 0;
        gdk_window_get_origin(native, &x, &y);
        m_x = x - m_decorSize.left;
        m_y = y - m_decorSize.top;
    }
#endif
    return GetRect();
}

void LayerFrame::Apply(const Rect& rect)
{
    SetSize(rect.left, rect.top, rect.width, rect.height, wxSIZE_ALLOW_MINUS_ONE);
}

void LayerFrame::ScheduleRecheck(SteadyTime when)
{
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
    recheck_.StartOnce(static_cast<int>(std::max<std::int64_t>(delay.count(), 1)) + 1);
}

void LayerFrame::OnRecheck(wxTimerEvent&)
{
    if (WindowState* window = Registry().FindByFrame(this))
        OnNativeGeometry(*window);
}

void LayerFrame::OnMove(wxMoveEvent& event)
{
    event.Skip();
    if (WindowState* window = Registry().FindByFrame(this))
        OnNativeGeometry(*window);
}

void LayerFrame::OnSize(wxSizeEvent& event)
{
    event.Skip(); // lets the client area follow the frame
    if (WindowState* window = Registry().FindByFrame(this))
        OnNativeGeometry(*window);
}

void LayerFrame::OnClose(wxCloseEvent&)
{
    if (WindowState* window = Registry().FindByFrame(this); window && !window->destroying)
        DestroyWindow(*window->definition);
}

void LayerFrame::OnCharHook(wxKeyEvent& event)
{
    // Only keys that arrive inside this window: Esc in another window is that window's business.
    WindowState* window = Registry().FindByFrame(this);
    if (window == nullptr || event.GetEventObject() == nullptr ||
        wxGetTopLevelParent(static_cast<wxWindow*>(event.GetEventObject())) != this) {
        event.Skip();
        return;
    }
    const auto time = static_cast<std::uint32_t>(event.GetTimestamp());
    // A key typed for the window the program is activating, before the window manager has done so, is that
    // window's, handled or not.
    if (WindowState* owner = WindowForKey(*window); owner != window) {
        if (!event.HasAnyModifiers())
            HandleWindowKey(*owner, event.GetKeyCode(), event.GetRawKeyCode(), time);
        return;
    }
    if (!event.HasAnyModifiers() && HandleWindowKey(*window, event.GetKeyCode(), event.GetRawKeyCode(), time))
        return;
    event.Skip();
}

void LayerFrame::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    // A window that lost its focus widget while it was disabled (under a dialog, say) would take no key at all.
    WindowState* window = Registry().FindByFrame(this);
    if (event.GetActive() && window)
        WindowActivated(*window);
    if (event.GetActive() && window && window->built && !window->destroying &&
        gtk_window_get_focus(GTK_WINDOW(GetHandle())) == nullptr)
        FocusOnArrival(*window);
}
