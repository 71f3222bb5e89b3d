#pragma once

#include "common/text.h"

// PlaylistBox's entries as the program writes them: each shows in the list and is told to PlayerBrowser's player,
// which plays the rows (a double-click, Next and Previous, the episode after one that ended).
void ClearPlaylist();
void AppendToPlaylist(const Text& entry);

// A double-click on an entry of PlaylistBox, or Enter there: the player plays the row selected.
void PlaySelectedRow();
