#pragma once

#include "platform/window_model/window_definition.h"

#include <chrono>
#include <memory>
#include <poll.h>
#include <span>
#include <vector>

// Long work on the user-interface thread that waits for something outside the program, such as a search
// getting its pages. While it lasts the busy cursor shows, and the windows go on painting, following moves and
// handling the toolkit's own work, but no input reaches them: keys, clicks, scrolling and pointer moves are
// dropped, not kept for later.
//
// Esc in any of the program's windows, or a close request of one of the windows that the work names, asks to
// leave it. The work learns of that from Wait and ends as soon as it can; a close request is then carried out
// once control is back in the window layer's loop, so that the window closes as it would have at any other
// time. A close request of any other window is carried out at once.
//
// One at a time: a second one while the first lasts is not supported.
class BusyWork
{
public:
    explicit BusyWork(std::vector<const WindowDefinition*> closingLeaves);
    ~BusyWork();
    BusyWork(const BusyWork&) = delete;
    BusyWork& operator=(const BusyWork&) = delete;

    // Handles the windows' events that are let through until one of the sockets is ready (their revents filled
    // in as by poll(2)), the timeout has passed, or leaving is asked; false once leaving has been asked.
    bool Wait(std::span<pollfd> sockets, std::chrono::milliseconds timeout);

    bool LeaveRequested() const;

    // Gives the windows back their cursor and their input before the work itself ends, for instance to let a
    // message box be answered. Ending more than once changes nothing.
    void End();

    struct State;

private:
    std::unique_ptr<State> state_;
};
