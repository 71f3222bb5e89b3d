#include "platform/ui/window_layer_internal.h"
#include "platform/ui/window_layer_native.h"

#include <algorithm>
#include <utility>

#include <wx/frame.h>

std::vector<std::unique_ptr<WindowState>> openWindows;
wxFrame* hiddenOwner = nullptr;
int buildingDepth = 0;

namespace {

bool eventsStopped = false;

} // namespace

WindowState* Find(const WindowDefinition* definition)
{
    for (auto& window : openWindows) {
        if (window->definition == definition && !window->destroying)
            return window.get();
    }
    return nullptr;
}

WindowState* FindByFrame(const wxWindow* frame)
{
    for (auto& window : openWindows) {
        if (window->frame == frame)
            return window.get();
    }
    return nullptr;
}

ControlState* FindControl(const ControlRef& control)
{
    WindowState* window = Find(control.window);
    if (window == nullptr)
        return nullptr;
    for (auto& state : window->controls) {
        if (state.definition->id == control.id && state.widget != nullptr)
            return &state;
    }
    return nullptr;
}

bool EventsDelivered()
{
    return buildingDepth == 0 && !eventsStopped;
}

void Raise(const WindowDefinition* definition, Handler WindowDefinition::*event)
{
    if (!EventsDelivered() || Find(definition) == nullptr)
        return;
    if (Handler handler = definition->*event)
        handler();
}

bool IsWindowOpen(const WindowDefinition& window)
{
    return Find(&window) != nullptr;
}

bool AnyWindowOpen()
{
    return std::any_of(openWindows.begin(), openWindows.end(), [](const auto& w) { return !w->destroying; });
}

void StopWindowEvents()
{
    eventsStopped = true;
}

void InitializeWindowLayer()
{
    if (hiddenOwner == nullptr)
        hiddenOwner = new wxFrame(nullptr, wxID_ANY, wxEmptyString);
}

void DestroyAllWindows()
{
    while (!openWindows.empty()) {
        std::unique_ptr<WindowState> window = std::move(openWindows.back());
        openWindows.pop_back();
        window->destroying = true;
        window->controls.clear();
        window->frame->Destroy();
    }
}

void ReleaseWindowLayer()
{
    if (hiddenOwner != nullptr)
        std::exchange(hiddenOwner, nullptr)->Destroy();
}

wxFrame* NativeWindow(const WindowDefinition& definition)
{
    WindowState* window = Find(&definition);
    return window ? window->frame : nullptr;
}

wxWindow* NativeControl(const ControlRef& control)
{
    ControlState* state = FindControl(control);
    return state ? state->widget : nullptr;
}
