#pragma once

// The handlers that keep PlaylistWindow docked beside MainWindow.

void ArrangeAtStart();
void FollowMainWindowMove();
void FollowMainWindowResize();
void RedockPlaylistWindow();
void FitPlaylistBox();
