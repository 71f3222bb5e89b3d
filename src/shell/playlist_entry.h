#pragma once

#include "common/text.h"

#include <functional>
#include <optional>

// The playlist's entries, as the search writes them and playback reads them back: an episode is
// title + "| |播放地址| |" + the player address of the episode, and an entry of its own ends each show's episodes.

// An episode's entry; its address is the player address of the episode on playerHost.
Text PlaylistItem(const Text& title, const Text& episodeId, const Text& playerHost);

// The entry that ends each show's episodes.
const Text& PlaylistSeparator();

// What playback takes from an entry: the title, and the address when the entry has one.
struct PlaylistEpisode
{
    Text title;
    std::optional<Text> address;
};

// Reads an entry field by field, each field ending at "| |": the first field is the title and the third the
// address. A separator or an entry without any field (the empty entry) is no episode.
std::optional<PlaylistEpisode> ReadPlaylistEntry(const Text& entry);

// The row of the episode after (step 1) or before (step -1) row, among count rows whose entries entryAt gives:
// entries that play nothing (separators, entries without an address) are passed over, within a show and across
// shows. nullopt at either end of the list.
std::optional<int> NeighbourEpisode(int count, int row, int step, const std::function<Text(int row)>& entryAt);
