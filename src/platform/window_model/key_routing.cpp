#include "platform/window_model/key_routing.h"

void KeyRouting::Asked(Window window, Clock::time_point now)
{
    activating_ = window;
    asked_ = now;
}

void KeyRouting::Activated(Window window)
{
    // Another window made active (by the user's click, say) ends the wait as well.
    (void)window;
    activating_ = nullptr;
}

void KeyRouting::Gone(Window window)
{
    if (activating_ == window)
        activating_ = nullptr;
}

KeyRouting::Window KeyRouting::Route(Window at, Clock::time_point now)
{
    if (activating_ != nullptr && now - asked_ > ActivationLimit)
        activating_ = nullptr;
    return activating_ != nullptr ? activating_ : at;
}
