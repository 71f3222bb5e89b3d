#pragma once

#include "common/player_command.h"

#include <optional>

class Text;

// A double-click in the playlist: plays the chosen episode in MainWindow.
void PlayEpisode();

// The one way in for the user's commands of the player, from the windows' keys, the player's context menu and the
// desktop's media control: Next and Previous play the episode of the playlist after or before the one playing (or,
// before any has played, the selected row), passing over rows that play nothing, with the list's selection
// following, as if the user had chosen it (at either end nothing happens); Raise and Quit are the main window's;
// the others are the player's. False when the command did nothing (Esc outside fullscreen).
bool CarryOutPlayerCommand(PlayerCommand command);

// What the media control shows of the playlist: the row of the episode playing (-1 for none, or once a new search
// has filled the list), and whether Next and Previous would play something.
int RowPlaying();
bool HasNextEpisode();
// The title of the episode that Next would play; nothing at the end of the playlist.
std::optional<Text> NextEpisodeTitle();
bool HasPreviousEpisode();

// As a search begins: the player gets ready out of sight for the movies of the player host given, where the
// episodes found will play, while the user types the name and the search runs, so that an episode chosen as soon
// as the list is filled starts sooner. MainWindow looks as before.
void PreparePlayerForSite(const Text& playerHost);

// Once the playlist has been filled: when all its episodes play from one site, the player gets ready for that site
// out of sight, so that the first episode chosen starts sooner. MainWindow looks as before.
void PreparePlayer();
