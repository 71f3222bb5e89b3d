/*
 * Replays short stories of window events against KeyRouting and checks which window each key is
 * routed to. Asked records the window the program asked to activate, together with the time of
 * asking. From then on, keys arriving at any window are routed to the asked window until one of
 * these happens: that window is Activated, another window is activated instead, the asked window
 * is Gone, or enough time passes. The stories show keys still redirected after 4.9 s and no longer
 * after 5.1 s. The Gone of some other window leaves the redirection in place.
 */
#include "platform/window_model/key_routing.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Only the addresses of these two ints are used, as two distinct window identities.
const int mainWindow = 1;
const int playlist = 2;

struct Step
{
    std::string event; // "ask", "activated", "gone" (each of `window`), "wait", or "key" (sent to `window`)
    const void* window = nullptr;
    std::chrono::milliseconds time{0};
    const void* belongs = nullptr; // key: the window it belongs to
};

TEST(KeyRouting, GivesKeysToTheWindowBeingActivatedUntilItIs)
{
    const void* main = &mainWindow;
    const void* list = &playlist;
    const std::vector<std::pair<std::string, std::vector<Step>>> stories = {
        {"nothing asked: where the display server sends them", {{"key", list, {}, list}, {"key", main, {}, main}}},
        {"F6 in the list, Esc before the window manager has activated the main window",
         {{"ask", main}, {"key", list, {}, main}, {"activated", main}, {"key", list, {}, list}}},
        {"a window activated by the user's click instead",
         {{"ask", main}, {"activated", list}, {"key", list, {}, list}}},
        {"the window asked for closes",
         {{"ask", main}, {"gone", list}, {"key", list, {}, main}, {"gone", main}, {"key", list, {}, list}}},
        {"the window manager never does it",
         {{"ask", main},
          {"wait", nullptr, 4900ms},
          {"key", list, {}, main},
          {"wait", nullptr, 200ms},
          {"key", list, {}, list},
          {"key", list, {}, list}}},
    };
    for (const auto& [name, steps] : stories) {
        SCOPED_TRACE(name);
        KeyRouting routing;
        // Each story gets a fresh KeyRouting and a clock that starts at the epoch and is moved
        // only by "wait" steps.
        KeyRouting::Clock::time_point now{};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.event);
            if (step.event == "ask")
                routing.Asked(step.window, now);
            else if (step.event == "activated")
                routing.Activated(step.window);
            else if (step.event == "gone")
                routing.Gone(step.window);
            else if (step.event == "wait")
                now += step.time;
            else
                EXPECT_EQ(routing.Route(step.window, now), step.belongs);
        }
    }
}

} // namespace
