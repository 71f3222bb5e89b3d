#pragma once

// A double-click in the playlist: plays the chosen episode in MainWindow.
void PlayEpisode();
