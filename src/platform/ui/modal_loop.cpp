#include "platform/ui/close_requests.h"
#include "platform/ui/keyboard_focus.h"
#include "platform/ui/window_layer_internal.h"

#include <utility>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>

namespace window_layer {

namespace {

// The players of the other windows: none fills the screen over the modal window, nor while it is open.
void TellPlayersOfModal(const WindowState& modal, bool shown)
{
    for (const auto& other : Registry().Windows()) {
        if (other.get() == &modal || other->destroying)
            continue;
        for (ControlState& control : other->controls) {
            if (control.browser)
                control.browser->ModalShown(shown);
        }
    }
}

} // namespace

void RunModal(WindowState& window)
{
    TellPlayersOfModal(window, true);
    const FocusReturn focusReturn;
    std::vector<std::pair<const WindowDefinition*, bool>> disabled;
    for (const auto& other : Registry().Windows()) {
        if (other.get() == &window || other->destroying || other->owner != nullptr)
            continue;
        disabled.emplace_back(other->definition, other->frame->IsEnabled());
        other->frame->Enable(false);
    }
    ShowWindow(window, window.definition->visible);
    wxGUIEventLoop loop;
    window.modalLoop = &loop;
    window.focusReturn = &focusReturn;
    {
        // A close request of a window it holds (the window manager's, or the session ending) closes the modal
        // window first, as it dismisses a dialog, then the window asked for.
        const ModalHold hold([definition = window.definition] { DestroyWindow(*definition); });
        loop.Run();
    }
    for (const auto& [other, wasEnabled] : disabled) {
        if (WindowState* still = FindOpenWindow(other))
            still->frame->Enable(wasEnabled);
    }
    TellPlayersOfModal(window, false);
}

void ExitLoopWhenActive(wxEventLoopBase* loop)
{
    if (wxEventLoopBase::GetActive() == loop) {
        loop->ScheduleExit();
        return;
    }
    // A loop nested inside this one is still running: try again once control is back here.
    wxTheApp->CallAfter([loop] { ExitLoopWhenActive(loop); });
}

} // namespace window_layer
