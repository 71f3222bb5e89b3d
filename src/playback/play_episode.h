#pragma once

// A double-click in the playlist: plays the chosen episode in MainWindow.
void PlayEpisode();

// The keys and the media control's Next and Previous: the episode of the playlist after or before the one playing
// (or, before any has played, the selected row), passing over rows that play nothing, is selected and played, as
// if the user had chosen it. At either end nothing happens.
void PlayNextEpisode();
void PlayPreviousEpisode();
// Whether there is such an episode.
bool HasNextEpisode();
bool HasPreviousEpisode();

class Text;

// As a search begins: the player gets ready out of sight for the movies of the player host given, where the
// episodes found will play, while the user types the name and the search runs, so that an episode chosen as soon
// as the list is filled starts sooner. MainWindow looks as before.
void PreparePlayerForSite(const Text& playerHost);

// Once the playlist has been filled: when all its episodes play from one site, the player gets ready for that site
// out of sight, so that the first episode chosen starts sooner. MainWindow looks as before.
void PreparePlayer();
