/*
 * Tests the desktop media control layer. MediaControlProperty renders a MediaControlState as the
 * text form of MPRIS property values, ChangedMediaControlProperties lists which of them differ
 * between two states, and MediaControlCommand maps MPRIS method names onto PlayerCommand values.
 * ShownOnMediaControl builds the state from a BrowserPlayback. Times in the state are
 * microseconds, while the player's are milliseconds. A position is stored with the MediaControlNow
 * reading it was taken at, so that it can be carried forward when it is read later.
 */
#include "common/code_page.h"
#include "platform/desktop/media_control.h"
#include "playback/desktop_media_control.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Status = MediaControlState::Status;

// Builds a state with no length or position; a row of -1 stands for no playlist row.
MediaControlState State(Status status, std::string title, int row, bool next = false, bool previous = false)
{
    MediaControlState state;
    state.status = status;
    state.title = std::move(title);
    state.row = row;
    state.canGoNext = next;
    state.canGoPrevious = previous;
    return state;
}

// What the desktop reads of the player in each state of the player's.
TEST(MediaControl, ShowsThePlayersStateAsMprisDefinesIt)
{
    struct Row
    {
        const char* what;
        MediaControlState state;
        const char* status;
        const char* canPlayAndPause;
        const char* metadata;
    };
    // A row of -1 gives the NoTrack object path whatever the title, and any other row gives a path
    // that ends in the row's number. xesam:title appears only for a non-empty title. CanPlay and
    // CanPause are false only in the row that has neither a title nor a row.
    const Row rows[] = {
        {"nothing chosen", State(Status::Stopped, "", -1), "'Stopped'", "false",
         "{'mpris:trackid': <objectpath '/org/mpris/MediaPlayer2/TrackList/NoTrack'>}"},
        {"an episode loading", State(Status::Stopped, "第1集", 3), "'Stopped'", "true",
         "{'mpris:trackid': <objectpath '/io/github/series_player/row/3'>, 'xesam:title': <'第1集'>}"},
        {"playing", State(Status::Playing, "第1集", 3), "'Playing'", "true",
         "{'mpris:trackid': <objectpath '/io/github/series_player/row/3'>, 'xesam:title': <'第1集'>}"},
        {"paused: Play and Pause still apply", State(Status::Paused, "第1集", 3), "'Paused'", "true",
         "{'mpris:trackid': <objectpath '/io/github/series_player/row/3'>, 'xesam:title': <'第1集'>}"},
        {"failed", State(Status::Stopped, "第2集", 4), "'Stopped'", "true",
         "{'mpris:trackid': <objectpath '/io/github/series_player/row/4'>, 'xesam:title': <'第2集'>}"},
        {"Back brought an episode whose row a new search took", State(Status::Playing, "第1集", -1), "'Playing'",
         "true",
         "{'mpris:trackid': <objectpath '/org/mpris/MediaPlayer2/TrackList/NoTrack'>, 'xesam:title': <'第1集'>}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(MediaControlProperty(row.state, "PlaybackStatus"), row.status);
        EXPECT_EQ(MediaControlProperty(row.state, "CanPlay"), row.canPlayAndPause);
        EXPECT_EQ(MediaControlProperty(row.state, "CanPause"), row.canPlayAndPause);
        EXPECT_EQ(MediaControlProperty(row.state, "Metadata"), row.metadata);
        EXPECT_EQ(MediaControlProperty(row.state, "CanSeek"), "false");
        EXPECT_EQ(MediaControlProperty(row.state, "CanControl"), "true");
        EXPECT_EQ(MediaControlProperty(row.state, "Rate"), "1.0");
    }
    // CanGoNext and CanGoPrevious mirror the state's two flags, and a property name that is not
    // known renders as an empty string.
    EXPECT_EQ(MediaControlProperty(State(Status::Playing, "x", 1, true, false), "CanGoNext"), "true");
    EXPECT_EQ(MediaControlProperty(State(Status::Playing, "x", 1, true, false), "CanGoPrevious"), "false");
    EXPECT_EQ(MediaControlProperty(State(Status::Playing, "x", 1), "NoSuchProperty"), "");
}

// An episode of known length: 20 minutes, 90 s played when the state was taken at 1,000 s on the clock.
MediaControlState Timed(Status status, std::int64_t position = 90'000'000)
{
    MediaControlState state = State(status, "第1集", 3);
    // 1'200'000'000 µs is the 20 minutes; positionAt is a clock reading in the same unit.
    state.length = 1'200'000'000;
    state.position = position;
    state.positionAt = 1'000'000'000;
    return state;
}

// mpris:length joins Metadata only once a length is known. While playing, Position is the stored
// position plus the time since positionAt, e.g. 90 s read 2.5 s later gives 92.5 s. It stands
// still while paused or stopped and is capped at the length: 1,199 s plus 100 s gives 1,200 s.
// With no known length it is 0.
TEST(MediaControl, ShowsTheLengthAndWhereTheEpisodeStands)
{
    EXPECT_EQ(MediaControlProperty(Timed(Status::Playing), "Metadata"),
              "{'mpris:trackid': <objectpath '/io/github/series_player/row/3'>, 'xesam:title': <'第1集'>, "
              "'mpris:length': <int64 1200000000>}");
    struct Row
    {
        const char* what;
        MediaControlState state;
        std::int64_t readAt;
        const char* position;
    };
    const Row rows[] = {
        {"as the state was taken", Timed(Status::Playing), 1'000'000'000, "int64 90000000"},
        {"playing, it goes on", Timed(Status::Playing), 1'002'500'000, "int64 92500000"},
        {"paused, it stands", Timed(Status::Paused), 1'060'000'000, "int64 90000000"},
        {"ended, at the end", Timed(Status::Stopped, 1'200'000'000), 1'100'000'000, "int64 1200000000"},
        {"never past the end", Timed(Status::Playing, 1'199'000'000), 1'100'000'000, "int64 1200000000"},
        {"no known length, no position", State(Status::Playing, "第1集", 3), 1'100'000'000, "int64 0"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MediaControlProperty(row.state, "Position", row.readAt), row.position) << row.what;
    EXPECT_EQ(MediaControlProperty(Timed(Status::Playing), "Rate"), "1.0");

    // The player's milliseconds, as the control has them, taken now.
    BrowserPlayback playback;
    playback.status = PlaybackStatus::Paused;
    playback.title = TextFromUtf8("第1集");
    playback.length = std::chrono::milliseconds(1'200'000);
    playback.position = std::chrono::milliseconds(90'500);
    const std::int64_t before = MediaControlNow();
    playback.row = 3;
    const MediaControlState shown = ShownOnMediaControl(playback);
    // Milliseconds become microseconds: 1,200,000 ms gives 1,200,000,000 µs and 90,500 ms gives
    // 90,500,000 µs.
    EXPECT_EQ(shown.length, 1'200'000'000);
    EXPECT_EQ(shown.position, 90'500'000);
    // Clock readings taken before and after the call bracket positionAt, so it has to be a
    // MediaControlNow reading made during ShownOnMediaControl.
    EXPECT_GE(shown.positionAt, before);
    EXPECT_LE(shown.positionAt, MediaControlNow());
    // An empty length becomes 0 in the state, which is the value that keeps mpris:length out of
    // Metadata.
    playback.length.reset();
    EXPECT_EQ(ShownOnMediaControl(playback).length, 0);
}

// Position never counts as a change on its own. A first title changes Metadata together with
// CanPlay and CanPause. A new row with the same title still changes Metadata, because the trackid
// path holds the row number.
TEST(MediaControl, TellsTheDesktopOfWhatChangedOnly)
{
    struct Row
    {
        const char* what;
        MediaControlState before;
        MediaControlState after;
        std::vector<std::string> changed;
    };
    const Row rows[] = {
        {"nothing", State(Status::Playing, "a", 1, true), State(Status::Playing, "a", 1, true), {}},
        {"an episode chosen: its title, and Play and Pause apply",
         State(Status::Stopped, "", -1),
         State(Status::Stopped, "a", 1),
         {"Metadata", "CanPlay", "CanPause"}},
        {"its first frame", State(Status::Stopped, "a", 1), State(Status::Playing, "a", 1), {"PlaybackStatus"}},
        {"paused: the status alone", State(Status::Playing, "a", 1), State(Status::Paused, "a", 1), {"PlaybackStatus"}},
        {"the next row, loading",
         State(Status::Playing, "a", 1, true, false),
         State(Status::Stopped, "b", 2, true, true),
         {"PlaybackStatus", "Metadata", "CanGoPrevious"}},
        {"the same title in another row", State(Status::Playing, "a", 1), State(Status::Playing, "a", 5), {"Metadata"}},
        {"the selection moved to the list's end",
         State(Status::Playing, "a", 1, true, true),
         State(Status::Playing, "a", 1, false, true),
         {"CanGoNext"}},
        {"the episode's length found", State(Status::Playing, "第1集", 3), Timed(Status::Playing), {"Metadata"}},
        {"the position alone is never told", Timed(Status::Playing), Timed(Status::Playing, 95'000'000), {}},
        {"paused", Timed(Status::Playing), Timed(Status::Paused, 95'000'000), {"PlaybackStatus"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The names are compared as an ordered vector, so the order in which they are listed,
        // PlaybackStatus, then Metadata, then the Can properties, is checked as well.
        EXPECT_EQ(ChangedMediaControlProperties(row.before, row.after), row.changed);
    }
}

// Eight MPRIS methods map to a command each; Seek, SetPosition, OpenUri and unknown names return
// false.
TEST(MediaControl, TranslatesEachMethodIntoOneCommand)
{
    struct Row
    {
        const char* method;
        bool commands;
        PlayerCommand command;
    };
    const Row rows[] = {
        {"PlayPause", true, PlayerCommand::PlayPause},
        {"Play", true, PlayerCommand::Play},
        {"Pause", true, PlayerCommand::Pause},
        {"Stop", true, PlayerCommand::Stop},
        {"Next", true, PlayerCommand::Next},
        {"Previous", true, PlayerCommand::Previous},
        {"Raise", true, PlayerCommand::Raise},
        {"Quit", true, PlayerCommand::Quit},
        {"Seek", false, {}},
        {"SetPosition", false, {}},
        {"OpenUri", false, {}},
        {"Nonsense", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.method);
        // Seeded with a command that no method maps to, so a true result can pass only if the call
        // wrote the expected command.
        PlayerCommand command = PlayerCommand::ToggleFullscreen;
        ASSERT_EQ(MediaControlCommand(row.method, command), row.commands);
        if (row.commands) {
            EXPECT_EQ(command, row.command);
        }
    }
}

// A page's or an entry's title reaches the desktop as the caption shows it: one line, nothing that reorders the
// text around it, and no longer than a row.
TEST(MediaControl, ShowsTheTitleAsTheCaptionDoes)
{
    // A title over a mebibyte long, with a right-to-left override and a line break near its start,
    // exercises all three caption rules on one input.
    std::string huge = "第1集\u202Eevil\n";
    while (huge.size() < 1024 * 1024)
        huge += "长";
    BrowserPlayback playback;
    playback.status = PlaybackStatus::Playing;
    playback.title = TextFromUtf8(huge);
    playback.row = 0;
    playback.canGoNext = true;
    const MediaControlState state = ShownOnMediaControl(playback);
    EXPECT_EQ(state.status, MediaControlState::Status::Playing);
    EXPECT_TRUE(state.title.starts_with("第1集\uFFFDevil")) << state.title.substr(0, 40);
    EXPECT_EQ(state.title.find('\n'), std::string::npos);
    EXPECT_TRUE(state.title.ends_with("\u2026"));
    // The bound allows 2,001 characters of three bytes each plus one byte, far below the megabyte
    // input, so the title must have been cut.
    EXPECT_LT(state.title.size(), 3 * 2001 + 1);
    // Metadata must carry the cleaned and cut title; a prefix of it is looked for in the rendered
    // text.
    EXPECT_NE(MediaControlProperty(state, "Metadata").find(state.title.substr(0, 30)), std::string::npos);
}

} // namespace
