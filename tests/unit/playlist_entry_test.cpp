#include "common/code_page.h"
#include "shell/playlist_entry.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(PlaylistEntry, AnEpisodeIsWrittenAsTitleLabelAndPlayerAddress)
{
    EXPECT_EQ(TextToUtf8(PlaylistItem(TextFromUtf8("第1集"), Text("XMTA"), Text("player.example"))),
              "第1集| |播放地址| |http://player.example/player.php/sid/XMTA/v.swf");
    EXPECT_EQ(PlaylistSeparator(), Text("\r\n"));
}

TEST(PlaylistEntry, WhatTheSearchWritesIsReadBack)
{
    const std::optional<PlaylistEpisode> episode =
        ReadPlaylistEntry(PlaylistItem(TextFromUtf8("天龙八部 第2集"), Text("id2"), Text("127.0.0.1:8765")));
    ASSERT_TRUE(episode);
    EXPECT_EQ(TextToUtf8(episode->title), "天龙八部 第2集");
    ASSERT_TRUE(episode->address);
    EXPECT_EQ(episode->address->Str(), "http://127.0.0.1:8765/player.php/sid/id2/v.swf");
}

struct ReadCase
{
    std::string entry;
    bool episode;
    std::string title;
    std::optional<std::string> address;
};

TEST(PlaylistEntry, ReadsTheFirstFieldAsTitleAndTheThirdAsAddress)
{
    const std::vector<ReadCase> cases = {
        {"\r\n", false, "", std::nullopt},
        {"", false, "", std::nullopt},
        {"t", true, "t", std::nullopt},
        {"t| |label", true, "t", std::nullopt},
        {"| |label| |u", true, "", "u"},
        {"t| || |u| |more", true, "t", "u"},
        // The field ends at the delimiter only where a character starts: 0x81 0x7C is one character.
        {"a\x81| |b| |c| |u", true, "a\x81| |b", "u"},
    };
    for (const ReadCase& c : cases) {
        const std::optional<PlaylistEpisode> episode = ReadPlaylistEntry(Text(c.entry));
        ASSERT_EQ(episode.has_value(), c.episode) << c.entry;
        if (!episode)
            continue;
        EXPECT_EQ(episode->title.Str(), c.title) << c.entry;
        EXPECT_EQ(episode->address ? std::optional<std::string>(episode->address->Str()) : std::nullopt, c.address)
            << c.entry;
    }
}

} // namespace
