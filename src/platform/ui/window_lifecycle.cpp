#include "platform/toolkit/toolkit.h"
#include "platform/ui/window_layer_internal.h"

#include <algorithm>
#include <utility>

#include <wx/frame.h>

bool OpenWindow(const WindowDefinition& definition, const WindowDefinition* owner, bool modal)
{
    if (WindowState* open = Find(&definition)) {
        if (open->frame->IsIconized())
            open->frame->Iconize(false);
        else
            open->frame->Raise();
        return true;
    }
    if (modal)
        owner = nullptr;
    if (owner != nullptr && Find(owner) == nullptr)
        return false;
    WindowState* window = Build(definition, owner);
    if (window == nullptr)
        return false;

    Raise(&definition, &WindowDefinition::created);
    Raise(&definition, &WindowDefinition::positionChanged);
    Raise(&definition, &WindowDefinition::sizeChanged);
    window = Find(&definition);
    if (window == nullptr)
        return true;

    if (modal)
        RunModal(*window);
    else
        ShowWindow(*window, definition.visible);
    return true;
}

void DestroyWindow(const WindowDefinition& definition)
{
    WindowState* window = Find(&definition);
    if (window == nullptr)
        return;
    Raise(&definition, &WindowDefinition::willBeDestroyed);
    window = Find(&definition);
    if (window == nullptr)
        return;
    window->destroying = true;
    wxEventLoopBase* modalLoop = window->modalLoop;
    wxFrame* frame = window->frame;
    openWindows.erase(
        std::find_if(openWindows.begin(), openWindows.end(), [window](const auto& w) { return w.get() == window; }));
    // Owned windows go with their owner.
    std::vector<const WindowDefinition*> owned;
    for (auto& other : openWindows) {
        if (other->owner == &definition)
            owned.push_back(other->definition);
    }
    for (const WindowDefinition* other : owned)
        DestroyWindow(*other);
    frame->Destroy();
    if (modalLoop != nullptr)
        ExitLoopWhenActive(modalLoop);
    if (!AnyWindowOpen())
        QuitMessageLoop(); // the program's last window
}

void DestroyControl(const ControlRef& ref)
{
    ControlState* control = FindControl(ref);
    if (control == nullptr)
        return;
    wxWindow* widget = std::exchange(control->widget, nullptr);
    control->browser.reset();
    control->listBox = nullptr;
    widget->Destroy();
}
