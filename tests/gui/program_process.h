#pragma once

#include <chrono>
#include <functional>
#include <string>

struct WindowDefinition;

// GUI tests run the real program in a child process, on the display that the test run provides.

struct ProgramOutcome
{
    bool exited = false; // false when it was killed: a crash or the time limit
    int exitCode = -1;
    int signal = 0;
};

struct ProgramRun
{
    const WindowDefinition* startupWindow = nullptr; // MainWindow when null
    std::function<void()> before;                    // runs in the child before the program starts
    bool scenarioEndsChild = true; // false: when the scenario returns, the program goes on to its own end
    std::chrono::seconds limit{90};
};

// Starts the program in a forked child. As soon as the program handles events (in its message loop, or in the
// loop of a modal box shown before it), scenario is called there; gtest expectations work inside it. A
// scenario that returns ends the child with 0, or with 70 when an expectation failed.
ProgramOutcome RunProgram(const std::function<void()>& scenario, const ProgramRun& run = {});

inline constexpr int ScenarioFailedCode = 70;

// Inside a scenario: handles events until condition holds or the time runs out; gives the condition.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));
// Inside a scenario: handles events for a while.
void Pump(std::chrono::milliseconds duration);
// Inside a scenario: ends the child at once, with 70 when an expectation failed so far.
[[noreturn]] void EndScenario();

// Runs an xdotool command line (without "xdotool") against the test display; true on success.
bool Xdotool(const std::string& arguments);

// The X window id of an open window, for xdotool.
unsigned long XWindowOf(const WindowDefinition& window);

// Sets DISPLAY to the display ctest handed this test, when it hands out displays (scripts/test runs tests side by
// side, each on an X server of its own); gives whether a display is available.
bool TakeTestDisplay();

// Skips the test when no display is available.
#define REQUIRE_DISPLAY()                                                                                              \
    do {                                                                                                               \
        if (!TakeTestDisplay())                                                                                        \
            GTEST_SKIP() << "no DISPLAY: GUI tests run under scripts/test, which starts Xvfb";                         \
    } while (false)
