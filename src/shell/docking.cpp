/*
 * Connects the docking rules to the real windows: WindowLayerGeometry turns each DockedItem into
 * the matching window or control of shell/windows.h and reads or writes its numbered property
 * there. One shared instance serves the five handlers, and each handler only forwards to the rule
 * of the same name.
 */
#include "shell/docking.h"

#include "shell/docking_rules.h"
#include "shell/windows.h"

namespace {

// The docking rules' view of the real windows.
class WindowLayerGeometry : public DockingGeometry
{
public:
    std::int32_t Read(DockedItem item, int property) override
    {
        switch (item) {
        case DockedItem::MainWindow:
            return GetIntProperty(MainWindow, property);
        case DockedItem::PlaylistWindow:
            return GetIntProperty(PlaylistWindow, property);
        case DockedItem::PlayerBrowser:
            return GetIntProperty(PlayerBrowser, property);
        case DockedItem::PlaylistBox:
            return GetIntProperty(PlaylistBox, property);
        }
        // Reached only for a value outside the four items; the rules then read 0.
        return 0;
    }

    void Write(DockedItem item, int property, std::int32_t value) override
    {
        switch (item) {
        case DockedItem::MainWindow:
            SetProperty(MainWindow, property, value);
            break;
        case DockedItem::PlaylistWindow:
            SetProperty(PlaylistWindow, property, value);
            break;
        case DockedItem::PlayerBrowser:
            SetProperty(PlayerBrowser, property, value);
            break;
        case DockedItem::PlaylistBox:
            SetProperty(PlaylistBox, property, value);
            break;
        }
    }
};

WindowLayerGeometry geometry;

} // namespace

void ArrangeAtStart()
{
    // PlaylistWindow is opened, with MainWindow passed along, before any rule runs, since the
    // rules write its properties.
    OpenWindow(PlaylistWindow, &MainWindow);
    ArrangeBesideMainWindow(geometry);
}

void FollowMainWindowMove()
{
    FollowMainWindowMove(geometry);
}

void FollowMainWindowResize()
{
    FollowMainWindowResize(geometry);
}

void RedockPlaylistWindow()
{
    RedockPlaylistWindow(geometry);
}

void FitPlaylistBox()
{
    FitPlaylistBox(geometry);
}
