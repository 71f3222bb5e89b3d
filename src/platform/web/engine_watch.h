#pragma once

#include <chrono>
#include <functional>

// The player's one watch on the web view. It runs out only after the engine's news that has already arrived is
// handled: the engine hands its news (a script's answer, a page's report) to the main loop below a timer's
// priority, so a program that was busy for longer than the watch would otherwise find the time up before it read
// the answer that came in time.
class EngineWatch
{
public:
    explicit EngineWatch(std::function<void()> ranOut) : ranOut_(std::move(ranOut)) {}
    ~EngineWatch() { Stop(); }
    EngineWatch(const EngineWatch&) = delete;
    EngineWatch& operator=(const EngineWatch&) = delete;

    // Starts the watch afresh: ranOut once time has passed, unless stopped or started again first.
    void StartOnce(std::chrono::milliseconds time);
    void Stop();

private:
    static int OnRanOut(void* data);

    std::function<void()> ranOut_;
    unsigned source_ = 0;
};
