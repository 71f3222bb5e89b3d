#pragma once

#include "common/playlist_episode.h"
#include "common/text.h"

#include <optional>

// The playlist's entries, as the search writes them and playback reads them back: an episode is
// title + "| |播放地址| |" + the player address of the episode, and an entry of its own ends each show's episodes.

// An episode's entry; its address is the player address of the episode on playerHost.
Text PlaylistItem(const Text& title, const Text& episodeId, const Text& playerHost);

// The entry that ends each show's episodes.
const Text& PlaylistSeparator();

// Reads an entry field by field, each field ending at "| |": the first field is the title and the third the
// address. A separator or an entry without any field (the empty entry) is no episode.
std::optional<PlaylistEpisode> ReadPlaylistEntry(const Text& entry);
