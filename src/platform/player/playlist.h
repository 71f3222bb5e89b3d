#pragma once

#include <optional>
#include <string>
#include <vector>

// The playlist as the player knows it: one row for each entry of the list the user sees, in its order, and which
// of them plays. The rows are told as the list fills; nothing here reads the list back.
class Playlist
{
public:
    // An entry that names an episode: its title and, when it has one, the address that plays it. Any other entry
    // (a separator between shows) is a row without an episode.
    struct Episode
    {
        std::string title;
        std::optional<std::string> address;
    };

    void Clear();
    void Append(std::optional<Episode> episode);
    void Played(int row) { playing_ = row; }

    // Null for a row without an episode and for a row that is not there.
    const Episode* At(int row) const;
    int Count() const { return static_cast<int>(rows_.size()); }
    // The row that plays, -1 for none: a list filled anew has none.
    int Playing() const { return playing_; }
    // The row after (step 1) or before (step -1) from that plays an episode: rows that play nothing are passed
    // over, within a show and across shows, and the ends stay ends.
    std::optional<int> Neighbour(int from, int step) const;

private:
    std::vector<std::optional<Episode>> rows_;
    int playing_ = -1;
};
