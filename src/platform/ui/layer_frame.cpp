#include "platform/ui/layer_frame.h"

#include "platform/ui/keyboard_focus.h"
#include "platform/ui/window_layer_internal.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <gtk/gtk.h>

LayerFrame::LayerFrame(wxWindow* parent, const wxString& caption, const Rect& rect, long style)
    : wxFrame(parent, wxID_ANY, caption, wxPoint(rect.left, rect.top), wxSize(rect.width, rect.height), style)
{
    Bind(wxEVT_MOVE, &LayerFrame::OnMove, this);
    Bind(wxEVT_SIZE, &LayerFrame::OnSize, this);
    Bind(wxEVT_CLOSE_WINDOW, &LayerFrame::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &LayerFrame::OnCharHook, this);
    Bind(wxEVT_TIMER, &LayerFrame::OnRecheck, this);
    Bind(wxEVT_ACTIVATE, &LayerFrame::OnActivate, this);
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
    if (WindowState* window = FindByFrame(this))
        OnNativeGeometry(*window);
}

void LayerFrame::OnMove(wxMoveEvent& event)
{
    event.Skip();
    if (WindowState* window = FindByFrame(this))
        OnNativeGeometry(*window);
}

void LayerFrame::OnSize(wxSizeEvent& event)
{
    event.Skip(); // lets the client area follow the frame
    if (WindowState* window = FindByFrame(this))
        OnNativeGeometry(*window);
}

void LayerFrame::OnClose(wxCloseEvent&)
{
    if (WindowState* window = FindByFrame(this); window && !window->destroying)
        DestroyWindow(*window->definition);
}

void LayerFrame::OnCharHook(wxKeyEvent& event)
{
    // Only keys that arrive inside this window: Esc in another window is that window's business.
    WindowState* window = FindByFrame(this);
    if (window && event.GetEventObject() &&
        wxGetTopLevelParent(static_cast<wxWindow*>(event.GetEventObject())) == this && !event.HasAnyModifiers() &&
        HandleWindowKey(*window, event.GetKeyCode(), static_cast<std::uint32_t>(event.GetTimestamp())))
        return;
    event.Skip();
}

void LayerFrame::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    // A window that lost its focus widget while it was disabled (under a dialog, say) would take no key at all.
    WindowState* window = FindByFrame(this);
    if (event.GetActive() && window && window->built && !window->destroying &&
        gtk_window_get_focus(GTK_WINDOW(GetHandle())) == nullptr)
        FocusOnArrival(*window);
}
