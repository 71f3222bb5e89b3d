/*
 * Derives where PlaylistWindow and two controls go from MainWindow, read afresh through
 * DockingGeometry for every value, and writes each result at once. PlaylistWindow sits PlaylistGap
 * to the right of MainWindow, level with its top and as tall as it, while PlayerBrowser and
 * PlaylistBox lose fixed amounts of MainWindow's height.
 */
#include "shell/docking_rules.h"

#include "platform/window_model/geometry.h"

namespace {

double Main(DockingGeometry& geometry, int property)
{
    return geometry.Read(DockedItem::MainWindow, property);
}

void DockLeftOfPlaylist(DockingGeometry& geometry)
{
    // Example: MainWindow at left 100 and width 588 puts PlaylistWindow's left at 100 + 588 + 6 =
    // 694.
    geometry.Write(DockedItem::PlaylistWindow, Property::Left,
                   DerivedValue(Main(geometry, Property::Left) + Main(geometry, Property::Width) + PlaylistGap));
}

void DockTopOfPlaylist(DockingGeometry& geometry)
{
    geometry.Write(DockedItem::PlaylistWindow, Property::Top, DerivedValue(Main(geometry, Property::Top)));
}

void MatchPlaylistHeight(DockingGeometry& geometry)
{
    geometry.Write(DockedItem::PlaylistWindow, Property::Height, DerivedValue(Main(geometry, Property::Height)));
}

} // namespace

void ArrangeBesideMainWindow(DockingGeometry& geometry)
{
    // Only the height is matched here; MainWindow is then moved 180 to the left, from 400 to 220,
    // say.
    MatchPlaylistHeight(geometry);
    geometry.Write(DockedItem::MainWindow, Property::Left,
                   DerivedValue(Main(geometry, Property::Left) - StartShiftLeft));
}

void FollowMainWindowMove(DockingGeometry& geometry)
{
    DockLeftOfPlaylist(geometry);
    DockTopOfPlaylist(geometry);
    MatchPlaylistHeight(geometry);
}

void FollowMainWindowResize(DockingGeometry& geometry)
{
    geometry.Write(DockedItem::PlayerBrowser, Property::Width, DerivedValue(Main(geometry, Property::Width)));
    // A MainWindow height of 473 gives PlayerBrowser 473 - 30 = 443.
    geometry.Write(DockedItem::PlayerBrowser, Property::Height,
                   DerivedValue(Main(geometry, Property::Height) - PlayerBrowserHeightLoss));
    MatchPlaylistHeight(geometry);
}

void RedockPlaylistWindow(DockingGeometry& geometry)
{
    DockLeftOfPlaylist(geometry);
    DockTopOfPlaylist(geometry);
}

void FitPlaylistBox(DockingGeometry& geometry)
{
    // Follows MainWindow's height, not PlaylistWindow's: 473 gives PlaylistBox 473 - 45 = 428.
    geometry.Write(DockedItem::PlaylistBox, Property::Height,
                   DerivedValue(Main(geometry, Property::Height) - PlaylistBoxHeightLoss));
}
