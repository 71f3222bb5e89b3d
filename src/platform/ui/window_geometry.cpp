/*
 * Connects a window's state to its geometry reconciler. Native moves and resizes are reported to
 * the reconciler, and program writes of geometry properties go through it too. In both cases,
 * position and size events are raised only for what the reconciler says changed. Control
 * rectangles are kept in the control state and pushed straight to the widget.
 */
#include "platform/ui/keyboard_focus.h"
#include "platform/ui/layer_frame.h"
#include "platform/ui/window_layer_internal.h"

#include <gtk/gtk.h>
#include <wx/frame.h>

namespace window_layer {
namespace {

void RaiseChanges(const WindowDefinition* definition, const GeometryChange& change)
{
    if (change.position)
        RaiseWindowEvent(definition, &WindowDefinition::positionChanged);
    if (change.size)
        RaiseWindowEvent(definition, &WindowDefinition::sizeChanged);
}

} // namespace

Rect CurrentRect(const WindowState& window)
{
    // A window without a reconciler reads as an empty rectangle.
    return window.geometry ? window.geometry->Current() : Rect{};
}

void ShowWindow(WindowState& window, bool visible)
{
    // The reconciler is told about showing before the frame is shown, so the reports the show
    // triggers are already counted as part of it.
    window.geometry->Showing();
    // A window being hidden is handed to WindowGone before the frame hides.
    if (!visible)
        WindowGone(window);
    window.frame->Show(visible);
    // The toolkit would give the focus to the window's first widget, which may be a browser; the program's choice
    // is made once the window is there to take it.
    if (visible && gtk_window_get_focus(GTK_WINDOW(window.frame->GetHandle())) == nullptr)
        FocusOnArrival(window);
}

void OnNativeGeometry(WindowState& window)
{
    if (!window.built || window.destroying || !window.frame->IsShown())
        return;
    // While a control fills the screen, the frame's rectangle is not the window's, so it is not
    // reported.
    if (window.filling != 0) {
        FitFillingControl(window); // the window's rectangle stays the one it has in its window
        return;
    }
    auto* frame = static_cast<LayerFrame*>(window.frame);
    const wxRect now = frame->OuterRect();
    const wxSize client = frame->GetClientSize();
    const WindowDefinition* definition = window.definition;
    const bool mapped = frame->Mapped();
    // Along with the outer rectangle, the report carries whether the client area is empty and
    // whether the window is mapped.
    const GeometryChange change =
        window.geometry->Report({Rect{now.x, now.y, now.width, now.height}, client.x <= 0 || client.y <= 0, mapped});
    RaiseChanges(definition, change);
}

void WriteWindowGeometry(WindowState& window, int property, std::int32_t value)
{
    const WindowDefinition* definition = window.definition;
    const GeometryChange change =
        window.geometry->Write(WithGeometryProperty(window.geometry->Current(), property, value));
    RaiseChanges(definition, change);
}

void WriteControlGeometry(ControlState& control, int property, std::int32_t value)
{
    const Rect after = WithGeometryProperty(control.rect, property, value);
    // An unchanged rectangle skips the toolkit call.
    if (after == control.rect)
        return;
    control.rect = after;
    control.widget->SetSize(after.left, after.top, after.width, after.height, wxSIZE_ALLOW_MINUS_ONE);
}

} // namespace window_layer
