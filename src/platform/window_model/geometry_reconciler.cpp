#include "platform/window_model/geometry_reconciler.h"

#include <algorithm>
#include <utility>

namespace {

GeometryChange ChangeBetween(const Rect& before, const Rect& after)
{
    return GeometryChange{before.left != after.left || before.top != after.top,
                          before.width != after.width || before.height != after.height};
}

} // namespace

GeometryReconciler::GeometryReconciler(GeometryToolkit& toolkit, Clock clock, bool resizable)
    : toolkit_(toolkit), clock_(std::move(clock)), resizable_(resizable)
{}

void GeometryReconciler::Start(const Rect& rect)
{
    rect_ = rect;
}

void GeometryReconciler::Await(std::chrono::milliseconds limit)
{
    awaiting_ = true;
    awaitingUntil_ = clock_() + limit;
    toolkit_.ScheduleRecheck(awaitingUntil_);
}

// The toolkit may report synchronously from inside Apply, so every field it reads is settled first.
void GeometryReconciler::Apply(const Rect& rect)
{
    requested_.push_back(rect);
    if (requested_.size() > RememberedWrites)
        requested_.pop_front();
    Await(WriteWait);
    toolkit_.Apply(rect);
}

GeometryChange GeometryReconciler::Write(const Rect& rect)
{
    if (rect == rect_)
        return {};
    const Rect before = std::exchange(rect_, rect);
    Apply(rect);
    return ChangeBetween(before, rect);
}

void GeometryReconciler::Showing()
{
    reassertPlacement_ = true;
    awaitingMap_ = true;
}

void GeometryReconciler::Returning()
{
    reassertPlacement_ = true;
    Await(ShowWait);
}

GeometryChange GeometryReconciler::Report(const NativeGeometryReport& report)
{
    // A window manager busy with its own start may take a shown window seconds later, while the toolkit lays the
    // window out and places it as it pleases: taken for a user's move, that would shrink or move the window for
    // good.
    if (!report.mapped)
        return {};
    if (std::exchange(awaitingMap_, false))
        Await(ShowWait);
    const Rect& now = report.rect;
    if (now == rect_) {
        awaiting_ = false;
        reassertPlacement_ = false;
        return {};
    }
    if (awaiting_) {
        if (clock_() < awaitingUntil_)
            return {};
        awaiting_ = false;
        if (std::exchange(reassertPlacement_, false)) {
            Apply(rect_);
            return {};
        }
    }
    const auto older = std::find(requested_.begin(), requested_.end(), now);
    if (older != requested_.end() && older + 1 != requested_.end())
        return {}; // a late report of a rectangle asked for before the last one

    Rect accepted = now;
    if (!resizable_ || report.clientAreaEmpty) {
        accepted.width = rect_.width;
        accepted.height = rect_.height;
    }
    // Re-applied before the program's rectangle moves on, as a report from inside Apply must still see the old.
    if (accepted != now)
        Apply(accepted);
    if (accepted == rect_)
        return {};
    const Rect before = std::exchange(rect_, accepted);
    return ChangeBetween(before, accepted);
}
