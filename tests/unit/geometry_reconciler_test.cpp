/*
 * Tests GeometryReconciler, which stands between the program's window rectangle and what the
 * toolkit reports. It decides which reports are the user's moves or resizes and which are echoes
 * or placements to ignore or answer. Harness supplies a FakeToolkit that records Apply and
 * ScheduleRecheck calls, and a clock the test moves by hand. Scripted Cases run through one
 * parameterised test that checks, after each step, what a report raised, what it applied and the
 * Current rectangle. Separate tests cover Write, recheck times, a report from inside Apply, and
 * the return from fullscreen.
 */
#include "platform/window_model/geometry_reconciler.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;

class FakeToolkit : public GeometryToolkit
{
public:
    void Apply(const Rect& rect) override { applied.push_back(rect); }
    void ScheduleRecheck(SteadyTime when) override { rechecks.push_back(when); }

    std::vector<Rect> applied;
    std::vector<SteadyTime> rechecks;
};

struct Harness
{
    // The clock lambda captures this and reads now on each call. now and toolkit are declared
    // before reconciler, so both exist before it is built.
    explicit Harness(bool resizable)
        : reconciler(
              toolkit, [this] { return now; }, resizable)
    {}

    SteadyTime now{};
    FakeToolkit toolkit;
    GeometryReconciler reconciler;
};

// Rectangles are left, top, width and height. Program is where every test starts the reconciler.
const Rect Program{100, 100, 300, 200};
const Rect Elsewhere{40, 60, 300, 200};       // moved, same size
const Rect ElsewhereBigger{40, 60, 500, 400}; // moved and resized
const Rect ProgramBigger{100, 100, 500, 400}; // resized in place
const Rect ByUser{10, 20, 640, 480};
const Rect ElsewhereKeptSize = Elsewhere; // ElsewhereBigger with the program's size

struct Step
{
    enum Kind
    {
        Write,  // the program writes rect
        Show,   // the window is about to be shown
        Wait,   // time passes
        Report, // the toolkit reports rect
    } kind;
    Rect rect{};
    milliseconds wait{0};
    bool clientAreaEmpty = false;
    bool mapped = true;
    // For Report: what it raises, and what it asks of the toolkit.
    GeometryChange raised{};
    // An empty list means the report must cause no Apply call.
    std::vector<Rect> applied{};
};

Step Write(Rect rect)
{
    return {Step::Write, rect};
}
Step Show()
{
    return {Step::Show};
}
Step Wait(int ms)
{
    return {Step::Wait, {}, milliseconds(ms)};
}
Step Report(Rect rect, GeometryChange raised = {}, std::vector<Rect> applied = {}, bool clientAreaEmpty = false)
{
    // Reports default to a mapped window with a non-empty client area.
    return {Step::Report, rect, {}, clientAreaEmpty, true, raised, std::move(applied)};
}
// A report of a window the window manager has not yet put on the screen.
Step ReportUnmapped(Rect rect)
{
    return {Step::Report, rect, {}, false, false};
}

constexpr GeometryChange Nothing{};
// The first field marks a changed position and the second a changed size.
constexpr GeometryChange Moved{true, false};
constexpr GeometryChange Resized{false, true};
constexpr GeometryChange MovedAndResized{true, true};

struct Case
{
    std::string name;
    bool resizable;
    std::vector<Step> steps;
};

// The first mapped report after Showing starts a 1000 ms wait for the window manager's placement.
// The first report at or past its end that differs from Program is answered with Program once. A
// Write starts a 500 ms wait in which reports that differ from the written rectangle are ignored,
// unless one equals it. Reports of earlier writes raise nothing. Unmapped reports neither count as
// moves nor start a wait.
const std::vector<Case> Cases = {
    {"window manager's first placement is answered once with the program's rectangle",
     true,
     {Show(), Report(Elsewhere), Wait(1000), Report(Elsewhere, Nothing, {Program}), Wait(500),
      Report(Elsewhere, Moved)}},
    {"a window not yet on the screen is laid out by the toolkit, not moved by the user",
     true,
     {Show(), Wait(3000), ReportUnmapped(ByUser), ReportUnmapped(ElsewhereBigger), Report(Program)}},
    {"the wait for the first placement begins when the window is on the screen",
     true,
     {Show(), Wait(3000), ReportUnmapped(ProgramBigger), Report(ElsewhereBigger), Wait(999), Report(ElsewhereBigger),
      Wait(1), Report(ElsewhereBigger, Nothing, {Program}), Wait(500), Report(ByUser, MovedAndResized)}},
    {"a minimized window is not moved by the user",
     true,
     {Wait(2000), ReportUnmapped(ByUser), Report(Program), Report(ByUser, MovedAndResized)}},
    {"placement that lands on the program's rectangle needs no answer",
     true,
     {Show(), Report(Program), Wait(1000), Report(Elsewhere, Moved)}},
    {"late echoes of earlier writes are ignored",
     true,
     {Write(Elsewhere), Write(ProgramBigger), Write(ElsewhereBigger), Wait(500), Report(Elsewhere),
      Report(ProgramBigger), Report(ElsewhereBigger)}},
    {"reports on the way to a write are ignored until the wait ends",
     true,
     {Write(Elsewhere), Report(ProgramBigger), Wait(499), Report(ProgramBigger)}},
    {"a user's move after the wait is accepted", true, {Write(Elsewhere), Wait(500), Report(ByUser, MovedAndResized)}},
    {"a report of the program's rectangle ends the wait",
     true,
     {Write(Elsewhere), Report(Elsewhere), Report(ProgramBigger, MovedAndResized)}},
    {"a report that changes nothing raises nothing", true, {Wait(2000), Report(Program), Report(Program)}},
    {"an empty client area keeps the size while the window is mapped",
     true,
     {Wait(2000), Report(ElsewhereBigger, Moved, {ElsewhereKeptSize}, true)}},
    {"an empty client area with only the size changed re-applies the rectangle",
     true,
     {Wait(2000), Report(ProgramBigger, Nothing, {Program}, true)}},
    {"a fixed frame keeps its size when moved",
     false,
     {Wait(2000), Report(ElsewhereBigger, Moved, {ElsewhereKeptSize})}},
    {"a fixed frame resized by the window manager gets its size back",
     false,
     {Wait(2000), Report(ProgramBigger, Nothing, {Program})}},
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Each instance runs one Case from the table above.
class GeometryReconcilerCases : public ::testing::TestWithParam<Case>
{};

TEST_P(GeometryReconcilerCases, ReportsGiveTheirEventsAndRequests)
{
    const Case& c = GetParam();
    Harness h(c.resizable);
    h.reconciler.Start(Program);
    Rect expected = Program;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        switch (step.kind) {
        case Step::Write:
            h.reconciler.Write(step.rect);
            expected = step.rect;
            break;
        case Step::Show:
            h.reconciler.Showing();
            break;
        case Step::Wait:
            h.now += step.wait;
            break;
        case Step::Report: {
            // Cleared so that each report is checked only against the Apply calls it made itself.
            h.toolkit.applied.clear();
            const GeometryChange raised = h.reconciler.Report({step.rect, step.clientAreaEmpty, step.mapped});
            EXPECT_EQ(raised, step.raised);
            EXPECT_EQ(h.toolkit.applied, step.applied);
            if (raised.position || raised.size)
                expected = step.applied.empty() ? step.rect : step.applied.back();
            break;
        }
        }
        EXPECT_EQ(h.reconciler.Current(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Reports, GeometryReconcilerCases, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Case names contain spaces, which test names cannot, so instances
                             // are numbered, and PrintTo still shows the name in messages.
                             return "case" + std::to_string(info.index);
                         });

TEST(GeometryReconciler, WriteAppliesAndRaisesOnlyWhatChanged)
{
    Harness h(true);
    h.reconciler.Start(Program);

    // Writing the current rectangle applies nothing and raises nothing.
    EXPECT_EQ(h.reconciler.Write(Program), Nothing);
    EXPECT_TRUE(h.toolkit.applied.empty());

    EXPECT_EQ(h.reconciler.Write(Elsewhere), Moved);
    // Going from Elsewhere to ElsewhereBigger keeps the corner, so only the size counts.
    EXPECT_EQ(h.reconciler.Write(ElsewhereBigger), Resized);
    EXPECT_EQ(h.reconciler.Write(Program), MovedAndResized);
    EXPECT_EQ(h.toolkit.applied, (std::vector<Rect>{Elsewhere, ElsewhereBigger, Program}));
}

TEST(GeometryReconciler, RechecksWhenTheWaitEnds)
{
    Harness h(true);
    h.reconciler.Start(Program);
    h.reconciler.Showing();
    h.now += milliseconds(100);
    h.reconciler.Report({Elsewhere, false, false});
    EXPECT_TRUE(h.toolkit.rechecks.empty());
    h.now += milliseconds(100);
    h.reconciler.Report({Elsewhere, false, true});
    h.now += milliseconds(100);
    h.reconciler.Write(ProgramBigger);
    // The unmapped report at 100 schedules nothing. The mapped one at 200 schedules 200 + 1000 =
    // 1200, and the Write at 300 schedules 300 + 500 = 800.
    EXPECT_EQ(h.toolkit.rechecks,
              (std::vector<SteadyTime>{SteadyTime{} + milliseconds(1200), SteadyTime{} + milliseconds(800)}));
}

// The toolkit may report a rectangle from inside Apply, before the program's rectangle has moved on.
TEST(GeometryReconciler, ReportFromInsideApplySeesTheRectangleBeforeIt)
{
    struct Reentrant : GeometryToolkit
    {
        GeometryReconciler* reconciler = nullptr;
        GeometryChange nested;
        int applies = 0;
        void Apply(const Rect& rect) override
        {
            ++applies;
            // Reports the applied rectangle back before Apply returns, and keeps what that report
            // raised.
            nested = reconciler->Report({rect, false});
        }
        void ScheduleRecheck(SteadyTime) override {}
    } toolkit;
    SteadyTime now{};
    GeometryReconciler reconciler(
        toolkit, [&now] { return now; }, false);
    toolkit.reconciler = &reconciler;
    reconciler.Start(Program);
    now += milliseconds(2000);

    // A fixed frame moved and resized: its size is re-applied while the move is still being taken in.
    EXPECT_EQ(reconciler.Report({ElsewhereBigger, false}), Moved);
    // The nested report of the rectangle being applied raises nothing.
    EXPECT_EQ(toolkit.nested, Nothing);
    // The nested report did not end the wait: what the toolkit reports on the way is still ignored.
    EXPECT_EQ(reconciler.Report({ElsewhereBigger, false}), Nothing);
    // The second report causes no further Apply.
    EXPECT_EQ(toolkit.applies, 1);
    EXPECT_EQ(reconciler.Current(), ElsewhereKeptSize);
}

} // namespace

// Back from fullscreen, the window manager's way back is no user's move; a window left elsewhere is put back.
TEST(GeometryReconciler, TakesTheWayBackFromFullscreenForNoMove)
{
    Harness h(true);
    h.reconciler.Start(Program);
    // Returning starts the wait for the window manager's way back from fullscreen.
    h.reconciler.Returning();
    EXPECT_EQ(h.reconciler.Report({ByUser, false, true}), GeometryChange{});
    h.now += milliseconds(500);
    EXPECT_EQ(h.reconciler.Report({Elsewhere, false, true}), GeometryChange{});
    // At 500 ms the window is still left where it is.
    EXPECT_TRUE(h.toolkit.applied.empty());
    h.now += milliseconds(600);
    EXPECT_EQ(h.reconciler.Report({Elsewhere, false, true}), GeometryChange{});
    // At 1100 ms the window, still away from Program, gets Program applied once, and the echo of
    // Program that follows raises nothing.
    EXPECT_EQ(h.toolkit.applied, (std::vector<Rect>{Program}));
    EXPECT_EQ(h.reconciler.Report({Program, false, true}), GeometryChange{});
    // Then a user's move counts again.
    h.now += milliseconds(600);
    // 600 ms later a plain move raises a change of position.
    EXPECT_EQ(h.reconciler.Report({Elsewhere, false, true}), (GeometryChange{true, false}));
}
