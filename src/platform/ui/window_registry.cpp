/*
 * Keeps the open windows in one function-local registry, in the order they were added, and answers
 * every lookup of a window or control from it. A window marked destroying stays listed but is no
 * longer found by its definition or counted as open. Events are raised only while they are
 * delivered and only for a window found this way.
 */
#include "platform/ui/window_layer_internal.h"
#include "platform/ui/window_layer_native.h"

#include <algorithm>
#include <utility>

#include <wx/frame.h>

namespace window_layer {

// Skipping destroying windows lets a definition be opened anew while its old window is still being
// torn down.
WindowState* WindowRegistry::Find(const WindowDefinition* definition) const
{
    for (const auto& window : windows_) {
        if (window->definition == definition && !window->destroying)
            return window.get();
    }
    return nullptr;
}

// Unlike Find, this also matches a window marked destroying.
WindowState* WindowRegistry::FindByFrame(const wxWindow* frame) const
{
    for (const auto& window : windows_) {
        if (window->frame == frame)
            return window.get();
    }
    return nullptr;
}

bool WindowRegistry::AnyOpen() const
{
    return std::any_of(windows_.begin(), windows_.end(), [](const auto& w) { return !w->destroying; });
}

WindowState& WindowRegistry::Add(std::unique_ptr<WindowState> window)
{
    windows_.push_back(std::move(window));
    return *windows_.back();
}

// The window must be listed: otherwise find_if returns the end iterator, and erasing it is
// undefined behaviour.
void WindowRegistry::Remove(const WindowState& window)
{
    windows_.erase(
        std::find_if(windows_.begin(), windows_.end(), [&window](const auto& w) { return w.get() == &window; }));
}

std::unique_ptr<WindowState> WindowRegistry::TakeLast()
{
    if (windows_.empty())
        return nullptr;
    std::unique_ptr<WindowState> window = std::move(windows_.back());
    windows_.pop_back();
    return window;
}

void WindowRegistry::CreateHiddenOwner()
{
    if (hiddenOwner_ == nullptr)
        hiddenOwner_ = new wxFrame(nullptr, wxID_ANY, wxEmptyString);
}

void WindowRegistry::DestroyHiddenOwner()
{
    if (hiddenOwner_ != nullptr)
        std::exchange(hiddenOwner_, nullptr)->Destroy();
}

WindowRegistry& Registry()
{
    static WindowRegistry registry;
    return registry;
}

WindowState* FindOpenWindow(const WindowDefinition* definition)
{
    return Registry().Find(definition);
}

ControlState* FindOpenControl(const ControlRef& control)
{
    WindowState* window = FindOpenWindow(control.window);
    if (window == nullptr)
        return nullptr;
    for (auto& state : window->controls) {
        // A control whose widget DestroyControl cleared counts as closed, though its state stays
        // in the window's list.
        if (state.definition->id == control.id && state.widget != nullptr)
            return &state;
    }
    return nullptr;
}

bool EventsDelivered()
{
    return Registry().EventsDelivered();
}

void RaiseWindowEvent(const WindowDefinition* definition, Handler WindowDefinition::*event)
{
    if (!EventsDelivered() || FindOpenWindow(definition) == nullptr)
        return;
    // A handler may close the window, so callers look it up again after raising an event.
    if (Handler handler = definition->*event)
        handler();
}

} // namespace window_layer

using namespace window_layer;

bool IsWindowOpen(const WindowDefinition& window)
{
    return FindOpenWindow(&window) != nullptr;
}

bool AnyWindowOpen()
{
    return Registry().AnyOpen();
}

void StopWindowEvents()
{
    Registry().StopEvents();
}

void InitializeWindowLayer()
{
    Registry().CreateHiddenOwner();
}

void DestroyAllWindows()
{
    // Windows go newest first, with no event raised; each is marked destroying and loses its
    // controls before its frame is destroyed.
    while (std::unique_ptr<WindowState> window = Registry().TakeLast()) {
        window->destroying = true;
        window->controls.clear();
        window->frame->Destroy();
    }
}

void ReleaseWindowLayer()
{
    Registry().DestroyHiddenOwner();
}

wxFrame* NativeWindow(const WindowDefinition& definition)
{
    WindowState* window = FindOpenWindow(&definition);
    return window ? window->frame : nullptr;
}

wxWindow* NativeControl(const ControlRef& control)
{
    ControlState* state = FindOpenControl(control);
    return state ? state->widget : nullptr;
}
