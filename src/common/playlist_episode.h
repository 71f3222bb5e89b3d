#pragma once

#include "common/text.h"

#include <optional>

// What an entry of the playlist names, when it names an episode: its title, and the address that plays it when the
// entry has one.
struct PlaylistEpisode
{
    Text title;
    std::optional<Text> address;
};
