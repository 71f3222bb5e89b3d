#pragma once

#include "platform/window_model/geometry.h"
#include "platform/window_model/geometry_reconciler.h"

#include <wx/frame.h>
#include <wx/timer.h>

// The toolkit's frame of an open window: passes its moves, resizes, closing and Esc on to the window layer, and
// carries out what the window's geometry reconciler asks of the toolkit.
class LayerFrame : public wxFrame, public GeometryToolkit
{
public:
    LayerFrame(wxWindow* parent, const wxString& caption, const Rect& rect, long style);

    // The first show realizes the frame at its own size: never laid out smaller than its menu bar needs.
    bool Show(bool show = true) override;

    void Apply(const Rect& rect) override;
    void ScheduleRecheck(SteadyTime when) override;

    // The window manager has put the window on the screen (and it is not minimized).
    bool Mapped() const { return mapped_; }
    // The frame's rectangle on the screen, its window manager's decoration included.
    wxRect OuterRect();

private:
    static int OnMapChange(void* widget, void* event, void* frame);

    void OnRecheck(wxTimerEvent&);
    void OnMove(wxMoveEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnClose(wxCloseEvent&);
    void OnCharHook(wxKeyEvent& event);
    void OnActivate(wxActivateEvent& event);

    wxTimer recheck_{this};
    bool mapped_ = false;
};
