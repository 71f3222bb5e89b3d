#pragma once

#include <cstdint>

// The rules that keep PlaylistWindow docked beside MainWindow and the two controls sized with it. Each rule
// reads MainWindow at the moment of each step and writes at once; writes may re-enter the rules through the
// window layer's synchronous events.

enum class DockedItem
{
    MainWindow,
    PlaylistWindow,
    PlayerBrowser,
    PlaylistBox,
};

// What the rules need of the window layer: geometry properties read and written by number.
class DockingGeometry
{
public:
    virtual ~DockingGeometry() = default;
    virtual std::int32_t Read(DockedItem item, int property) = 0;
    virtual void Write(DockedItem item, int property, std::int32_t value) = 0;
};

inline constexpr int PlaylistGap = 6;
inline constexpr int StartShiftLeft = 180;
inline constexpr int PlayerBrowserHeightLoss = 30;
inline constexpr int PlaylistBoxHeightLoss = 45;

// ArrangeAtStart after it has opened PlaylistWindow.
void ArrangeBesideMainWindow(DockingGeometry& geometry);
void FollowMainWindowMove(DockingGeometry& geometry);
void FollowMainWindowResize(DockingGeometry& geometry);
void RedockPlaylistWindow(DockingGeometry& geometry);
void FitPlaylistBox(DockingGeometry& geometry);
