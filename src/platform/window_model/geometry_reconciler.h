#pragma once

#include "platform/window_model/geometry.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>

// Keeps a window's rectangle as the program knows it in step with what the toolkit and the window manager
// report. Reports arrive late and in between: the toolkit on its way to a rectangle the program asked for, the
// window manager placing a window it maps, echoes of the program's own earlier writes. Only what is left is a
// move or resize by the user, taken as the window's new rectangle.

using SteadyTime = std::chrono::steady_clock::time_point;

// What the reconciler asks of the toolkit's window.
class GeometryToolkit
{
public:
    virtual ~GeometryToolkit() = default;
    // Asks for an outer rectangle; the toolkit may report it at once, later, or in steps.
    virtual void Apply(const Rect& rect) = 0;
    // Calls back with a report at `when` (or shortly after), even if the toolkit has nothing new to tell.
    virtual void ScheduleRecheck(SteadyTime when) = 0;
};

// What the toolkit tells about a window shown on the display.
struct NativeGeometryReport
{
    Rect rect;                    // the outer rectangle
    bool clientAreaEmpty = false; // a window still being mapped
    // The window manager has put the window on the screen. Until then nobody can have moved the window: what the
    // toolkit reports is its own layout, or the window manager's answer to a window it has not yet taken.
    bool mapped = true;
};

// The events a change of the program's rectangle raises.
struct GeometryChange
{
    bool position = false;
    bool size = false;

    friend bool operator==(const GeometryChange&, const GeometryChange&) = default;
};

class GeometryReconciler
{
public:
    using Clock = std::function<SteadyTime()>;

    static constexpr std::chrono::milliseconds WriteWait{500};
    static constexpr std::chrono::milliseconds ShowWait{1000};
    static constexpr std::size_t RememberedWrites = 16;

    // A window the user cannot resize keeps the size the program gives it.
    GeometryReconciler(GeometryToolkit& toolkit, Clock clock, bool resizable);

    // The rectangle the built window has: taken as it is, nothing asked of the toolkit, nothing raised.
    void Start(const Rect& rect);
    const Rect& Current() const { return rect_; }

    // The program writes its rectangle; a write that changes nothing does nothing.
    GeometryChange Write(const Rect& rect);
    // The window is about to be shown, and the window manager may then place it as it likes: from the first report
    // of the window on the screen, however late the window manager takes it, for ShowWait.
    void Showing();
    // The window comes back from fullscreen, where no report counted: the window manager puts it back where it
    // was, and what it reports on the way there, for ShowWait, is no user's move; then the program's rectangle is
    // asked for once more if the window is elsewhere.
    void Returning();
    // A report from the toolkit, or a recheck it was asked for.
    GeometryChange Report(const NativeGeometryReport& report);

private:
    void Await(std::chrono::milliseconds limit);
    void Apply(const Rect& rect);

    GeometryToolkit& toolkit_;
    Clock clock_;
    bool resizable_;
    Rect rect_;
    // Rectangles asked of the toolkit: a late report of an earlier one is an echo, not a user's move.
    std::deque<Rect> requested_;
    // Until the toolkit reports the rectangle last asked for (or the wait ends), what it reports in between is
    // the toolkit or the window manager on the way there, not a user's move.
    bool awaiting_ = false;
    SteadyTime awaitingUntil_;
    // After showing, a placement of the window manager's own is answered once with the program's rectangle.
    bool reassertPlacement_ = false;
    // Shown, and not yet reported on the screen: the wait for the window manager's placement has not begun.
    bool awaitingMap_ = false;
};
