/*
 * Holds each list row as an optional episode, in list order, plus the playing row; Neighbour walks
 * the rows through At, which checks every index.
 */
#include "platform/player/playlist.h"

void Playlist::Clear()
{
    rows_.clear();
    playing_ = -1;
}

void Playlist::Append(std::optional<Episode> episode)
{
    rows_.push_back(std::move(episode));
}

const Playlist::Episode* Playlist::At(int row) const
{
    if (row < 0 || row >= Count() || !rows_[static_cast<std::size_t>(row)])
        return nullptr;
    return &*rows_[static_cast<std::size_t>(row)];
}

std::optional<int> Playlist::Neighbour(int from, int step) const
{
    for (int next = from + step; next >= 0 && next < Count(); next += step) {
        // An episode with no address is passed over like a separator row.
        if (const Episode* episode = At(next); episode != nullptr && episode->address)
            return next;
    }
    return std::nullopt;
}
