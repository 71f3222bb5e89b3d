#pragma once

// Close requests that come while a dialog or a modal window holds the program; not for use outside the window
// layer.
//
// While one is shown the program's other windows are disabled, and the toolkit drops the window manager's close
// requests of disabled windows. A ModalHold notes them instead: the dialog or the modal window is then dismissed as
// if cancelled or closed, and once the hold is over the noted windows are closed, as they would have been at any
// other time, unless busy work that starts at once takes them first.

#include "platform/window_model/window_definition.h"

#include <functional>
#include <memory>
#include <vector>

class ModalHold
{
public:
    // dismiss, when given, ends the dialog or the modal window that holds the program once a close request of
    // another window came.
    explicit ModalHold(std::function<void()> dismiss = {});
    ~ModalHold();
    ModalHold(const ModalHold&) = delete;
    ModalHold& operator=(const ModalHold&) = delete;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The noted close requests of the windows given, which the caller now carries out; they are no longer noted.
std::vector<const WindowDefinition*> TakeNotedCloses(const std::vector<const WindowDefinition*>& of);
