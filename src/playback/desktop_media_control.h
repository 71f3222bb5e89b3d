#pragma once

// The program's media control on the desktop (the MPRIS player on the session bus): the desktop's panels and the
// media keys it handles play, pause, and go to the next or previous episode; the control shows the episode's title
// and whether it plays.

#include "platform/desktop/media_control.h"
#include "platform/ui/window_layer.h"

// What the control shows of what the player shows and of the playlist: the title as the caption shows it (one
// line, nothing that reorders the text around it, cut where a list row is), whatever the page or the entry held.
MediaControlState ShownOnMediaControl(const BrowserPlayback& playback);

// Once MainWindow is open.
void PublishMediaControl();

// What the player shows, or what the playlist offers, changed.
void ShowPlaybackOnMediaControl();
