#pragma once

// A double-click in the playlist: plays the chosen episode in MainWindow.
void PlayEpisode();

// Once the playlist has been filled: when all its episodes play from one site, the player gets ready for that site
// out of sight, so that the first episode chosen starts sooner. MainWindow looks as before.
void PreparePlayer();
