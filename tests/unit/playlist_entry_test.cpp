/*
 * Tests the playlist row format. PlaylistItem writes a row from a title, a fixed label and a
 * player address built from an identifier and a host, with "| |" between the fields.
 * ReadPlaylistEntry splits a row back into a title and an optional address, and returns nothing
 * for rows that are not episodes. The last test feeds each parsed row into a Playlist, with unread
 * rows as empty slots, so that Neighbour can be checked to skip rows that play nothing.
 */
#include "common/code_page.h"
#include "platform/player/playlist.h"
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
    // Round trip: the third field of what PlaylistItem writes comes back unchanged as the address,
    // and the first field comes back as the title.
    const std::optional<PlaylistEpisode> episode =
        ReadPlaylistEntry(PlaylistItem(TextFromUtf8("天龙八部 第2集"), Text("id2"), Text("127.0.0.1:8765")));
    ASSERT_TRUE(episode);
    EXPECT_EQ(TextToUtf8(episode->title), "天龙八部 第2集");
    ASSERT_TRUE(episode->address);
    EXPECT_EQ(episode->address->Str(), "http://127.0.0.1:8765/player.php/sid/id2/v.swf");
}

// One parse expectation: whether the row yields an episode at all, and if so its title and address
// as raw bytes.
struct ReadCase
{
    std::string entry;
    bool episode;
    std::string title;
    std::optional<std::string> address;
};

TEST(PlaylistEntry, ReadsTheFirstFieldAsTitleAndTheThirdAsAddress)
{
    // The cases trace the field rule. "t| |label" has only two fields, so it has no address. "t|
    // || |u| |more" splits into "t", an empty field, "u" and "more"; only the first and third are
    // used. An empty row or a bare CR LF gives no episode.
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
        // Text(c.entry) takes the bytes as written, so the lone lead byte 0x81 reaches the reader
        // unconverted.
        const std::optional<PlaylistEpisode> episode = ReadPlaylistEntry(Text(c.entry));
        ASSERT_EQ(episode.has_value(), c.episode) << c.entry;
        if (!episode)
            continue;
        EXPECT_EQ(episode->title.Str(), c.title) << c.entry;
        // Both sides are compared as optional strings, so a missing address and an empty one stay
        // distinct.
        EXPECT_EQ(episode->address ? std::optional<std::string>(episode->address->Str()) : std::nullopt, c.address)
            << c.entry;
    }
}

// The next and the previous episode by key: rows that play nothing are passed over, and the ends stay ends.
TEST(PlaylistEntry, NeighbourEpisodesPassOverRowsThatPlayNothing)
{
    // The trailing numbers are the row indexes used by the cases. Rows 2, 5 and 7 are separators,
    // and row 4 parses to a title with no address.
    const std::vector<Text> rows = {
        PlaylistItem(Text("a1"), Text("1"), Text("h")), // 0
        PlaylistItem(Text("a2"), Text("2"), Text("h")), // 1
        PlaylistSeparator(),                            // 2
        PlaylistItem(Text("b1"), Text("3"), Text("h")), // 3
        Text("b2 has a title and no address"),          // 4
        PlaylistSeparator(),                            // 5
        PlaylistItem(Text("c1"), Text("4"), Text("h")), // 6
        PlaylistSeparator(),                            // 7
    };
    struct Case
    {
        int row;
        int step;
        std::optional<int> neighbour;
    };
    // Each case moves by step from row. From row 1 forward, row 2 is a separator, so the answer is
    // 3. From row -1 forward, the first row, 0, is found. Forward from 6 or 7 and back from 0 run
    // off the ends and give no neighbour. Row 4 and row 5 are skipped like any row without an
    // address.
    const std::vector<Case> cases = {
        {0, 1, 1},
        {1, 1, 3},
        {3, 1, 6},
        {6, 1, std::nullopt},
        {7, 1, std::nullopt},
        {6, -1, 3},
        {3, -1, 1},
        {0, -1, std::nullopt},
        {-1, 1, 0},
        {4, 1, 6},
        {5, -1, 3},
    };
    // The rows as the player is told them.
    Playlist playlist;
    // A row that does not parse still gets an empty slot, so playlist indexes stay equal to row
    // indexes.
    for (const Text& entry : rows) {
        const std::optional<PlaylistEpisode> episode = ReadPlaylistEntry(entry);
        if (!episode) {
            playlist.Append(std::nullopt);
            continue;
        }
        // Titles and addresses are converted from GB18030 to UTF-8 before the player is told them.
        Playlist::Episode told{TextToUtf8(episode->title), std::nullopt};
        if (episode->address)
            told.address = TextToUtf8(*episode->address);
        playlist.Append(told);
    }
    for (const Case& c : cases)
        EXPECT_EQ(playlist.Neighbour(c.row, c.step), c.neighbour) << "from row " << c.row << " by " << c.step;
}

} // namespace
