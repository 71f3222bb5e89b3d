#pragma once

#include <chrono>

// Which window a key belongs to while the program is activating one of its windows. The program asks the window
// manager to activate a window (F6, a dialog closing) and goes on; until the window manager has done so, the
// display server still sends the keys to the window active before, though the user, who asked for the other one,
// types for that. Those keys belong to the window being activated.
class KeyRouting
{
public:
    using Window = const void*;
    using Clock = std::chrono::steady_clock;

    // The window manager does not always do as asked (a window of another program holds the screen, say): after
    // this long without the window becoming active, keys go where the display server sends them.
    static constexpr std::chrono::milliseconds ActivationLimit{5000};

    // The program asked for the window to become active.
    void Asked(Window window, Clock::time_point now);
    // The window manager made the window active.
    void Activated(Window window);
    // A window was closed or hidden: it is activated no longer.
    void Gone(Window window);
    // The window a key that the display server sent to `at` belongs to.
    Window Route(Window at, Clock::time_point now);

private:
    Window activating_ = nullptr;
    Clock::time_point asked_{};
};
