/*
 * Tests the docking rules that keep the playlist window beside the main window and size the player
 * browser and playlist box. They run against FakeWindows, an in-memory window layer. A write there
 * clamps its value, and if the rectangle changed it calls the matching rule at once, so rules set
 * off by other rules nest as the real window events do. Other tests pin the clamping ranges of
 * WithGeometryProperty and how DerivedValue turns a double into an int32.
 */
#include "platform/window_model/geometry.h"
#include "shell/docking_rules.h"

#include <map>

#include <gtest/gtest.h>

namespace {

// The window layer's contract in miniature: clamped writes, and events raised inside the write that changed
// something, so the rules nest as they do on screen.
class FakeWindows : public DockingGeometry
{
public:
    // Rectangles are left, top, width and height. These are the starting places for every test
    // unless the test overwrites one.
    std::map<DockedItem, Rect> rects{
        {DockedItem::MainWindow, {346, 275, 588, 473}},
        {DockedItem::PlaylistWindow, {479, 272, 321, 480}},
        {DockedItem::PlayerBrowser, {-2, -2, 485, 343}},
        {DockedItem::PlaylistBox, {-1, -1, 317, 432}},
    };
    int depth = 0;
    // The deepest nesting of MovedPlaylistByHand reached so far. The redock test reads it to show
    // that the recursion ends.
    int deepestPlaylistRedock = 0;

    std::int32_t Read(DockedItem item, int property) override { return GeometryProperty(rects[item], property); }

    void Write(DockedItem item, int property, std::int32_t value) override
    {
        const Rect before = rects[item];
        rects[item] = WithGeometryProperty(before, property, value);
        // An unchanged write raises nothing, and this is what ends a chain of nested rules once
        // they agree.
        if (rects[item] == before)
            return;
        // A change of Left or Top counts as a move, and Width or Height as a resize. A playlist
        // move redocks the playlist, while a playlist resize refits the playlist box.
        const bool moved = property == Property::Left || property == Property::Top;
        if (item == DockedItem::MainWindow)
            Nested(moved ? FollowMainWindowMove : FollowMainWindowResize);
        else if (item == DockedItem::PlaylistWindow && moved)
            MovedPlaylistByHand();
        else if (item == DockedItem::PlaylistWindow)
            Nested(FitPlaylistBox);
    }

    // What the layer does when the playlist moves, whoever moved it.
    void MovedPlaylistByHand()
    {
        ++depth;
        deepestPlaylistRedock = std::max(deepestPlaylistRedock, depth);
        RedockPlaylistWindow(*this);
        --depth;
    }

    // Runs the rule on this same object straight away, inside the write that set it off.
    void Nested(void (*rule)(DockingGeometry&)) { rule(*this); }
};

TEST(DockingRules, StartUpDocksThePlaylistAndMovesMainWindowLeft)
{
    FakeWindows windows;
    // PlaylistWindow's opening events, then the rest of ArrangeAtStart, then MainWindow's opening events.
    windows.MovedPlaylistByHand();
    FitPlaylistBox(windows);
    ArrangeBesideMainWindow(windows);
    FollowMainWindowMove(windows);
    FollowMainWindowResize(windows);

    // In the expected layout the playlist's left is the main window's left plus its width plus 6
    // (166 + 588 + 6 = 760), and its top and height follow the main window. The browser is as wide
    // as the main window and 30 shorter (443), and the box is 45 shorter (473 - 45 = 428).
    EXPECT_EQ(windows.rects[DockedItem::MainWindow], (Rect{166, 275, 588, 473}));
    EXPECT_EQ(windows.rects[DockedItem::PlaylistWindow], (Rect{760, 275, 321, 473}));
    EXPECT_EQ(windows.rects[DockedItem::PlayerBrowser], (Rect{-2, -2, 588, 443}));
    EXPECT_EQ(windows.rects[DockedItem::PlaylistBox], (Rect{-1, -1, 317, 428}));
}

TEST(DockingRules, MovingMainWindowCarriesThePlaylist)
{
    FakeWindows windows;
    windows.rects[DockedItem::MainWindow] = {0, 0, 588, 473};
    windows.Write(DockedItem::MainWindow, Property::Left, 400);
    windows.Write(DockedItem::MainWindow, Property::Top, 100);
    // The left is 400 + 588 + 6 = 994, and the top follows the write of 100.
    EXPECT_EQ(windows.rects[DockedItem::PlaylistWindow], (Rect{994, 100, 321, 473}));
}

TEST(DockingRules, PlaylistMovedByHandSnapsBackWithinThreeNestedRedocks)
{
    FakeWindows windows;
    FollowMainWindowMove(windows);
    const Rect docked = windows.rects[DockedItem::PlaylistWindow];
    windows.rects[DockedItem::PlaylistWindow] = {20, 30, docked.width, docked.height};
    windows.MovedPlaylistByHand();
    EXPECT_EQ(windows.rects[DockedItem::PlaylistWindow], docked);
    // Each write that changes the playlist raises another redock from inside the one before. The
    // chain is expected to stop three deep.
    EXPECT_EQ(windows.deepestPlaylistRedock, 3);
}

TEST(DockingRules, ResizingMainWindowSizesControlsAndNeverBelowZero)
{
    struct Case
    {
        std::int32_t mainHeight, browserHeight, boxHeight;
    };
    // The browser's height is the main height less 30 and the box's is the main height less 45,
    // both floored at 0. A height of 45 gives 15 and 0, and 29 gives 0 rather than -1.
    for (const Case& c :
         {Case{473, 443, 428}, Case{45, 15, 0}, Case{44, 14, 0}, Case{30, 0, 0}, Case{29, 0, 0}, Case{0, 0, 0}}) {
        FakeWindows windows;
        windows.Write(DockedItem::MainWindow, Property::Height, c.mainHeight);
        windows.Write(DockedItem::MainWindow, Property::Width, 700);
        SCOPED_TRACE(c.mainHeight);
        EXPECT_EQ(windows.rects[DockedItem::PlayerBrowser].height, c.browserHeight);
        EXPECT_EQ(windows.rects[DockedItem::PlayerBrowser].width, 700);
        EXPECT_EQ(windows.rects[DockedItem::PlaylistBox].height, c.boxHeight);
        EXPECT_EQ(windows.rects[DockedItem::PlaylistWindow].height, c.mainHeight);
        // Only moves re-dock the left edge; the list keeps its width.
        EXPECT_EQ(windows.rects[DockedItem::PlaylistWindow].left, 479);
        EXPECT_EQ(windows.rects[DockedItem::PlaylistBox].width, 317);
    }
}

TEST(Geometry, WritesAreClampedToTheirRanges)
{
    struct Case
    {
        int property;
        std::int32_t written, stored;
    };
    const Rect start{10, 20, 30, 40};
    // Left and Top clamp to -32627..32627, and Width and Height to 0..32627. The inner loop checks
    // that the other three properties are left as they were.
    for (const Case& c :
         {Case{Property::Left, -40000, -32627}, Case{Property::Left, 40000, 32627}, Case{Property::Top, -32627, -32627},
          Case{Property::Top, 32628, 32627}, Case{Property::Width, -1, 0}, Case{Property::Width, 32767, 32627},
          Case{Property::Height, -500, 0}, Case{Property::Height, 32627, 32627}, Case{Property::Height, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.property << " <- " << c.written);
        const Rect after = WithGeometryProperty(start, c.property, c.written);
        EXPECT_EQ(GeometryProperty(after, c.property), c.stored);
        for (int other = Property::Left; other <= Property::Height; ++other) {
            if (other != c.property) {
                EXPECT_EQ(GeometryProperty(after, other), GeometryProperty(start, other));
            }
        }
    }
}

TEST(Geometry, DerivedValuesTruncateTowardZeroAndKeepTheLow32Bits)
{
    EXPECT_EQ(DerivedValue(-1.9), -1);
    EXPECT_EQ(DerivedValue(1.9), 1);
    // 2^32 + 5 keeps only its low 32 bits, which is 5, and 2^31 wraps to the lowest int32.
    EXPECT_EQ(DerivedValue(4294967296.0 + 5), 5);
    EXPECT_EQ(DerivedValue(2147483648.0), -2147483647 - 1);
}

TEST(DockingRules, ValuesBeyondTheLimitsAreClampedNotWrapped)
{
    FakeWindows windows;
    windows.Write(DockedItem::MainWindow, Property::Left, 32627);
    // The follow rule would put the playlist at 32627 + 588 + 6 = 33221, and the write clamps that
    // to 32627.
    EXPECT_EQ(windows.rects[DockedItem::PlaylistWindow].left, 32627);
}

} // namespace
