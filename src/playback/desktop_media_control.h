#pragma once

// The program's media control on the desktop (the MPRIS player on the session bus): the desktop's panels and the
// media keys it handles play, pause, and go to the next or previous episode; the control shows the episode's title
// and whether it plays.

// Once MainWindow is open.
void PublishMediaControl();

// What the player shows, or what the playlist offers, changed.
void ShowPlaybackOnMediaControl();
