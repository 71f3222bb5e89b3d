#include "common/code_page.h"
#include "platform/desktop/media_control.h"
#include "playback/desktop_media_control.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Status = MediaControlState::Status;

MediaControlState State(Status status, std::string title, int row, bool next = false, bool previous = false)
{
    return MediaControlState{status, std::move(title), row, next, previous};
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
    EXPECT_EQ(MediaControlProperty(State(Status::Playing, "x", 1, true, false), "CanGoNext"), "true");
    EXPECT_EQ(MediaControlProperty(State(Status::Playing, "x", 1, true, false), "CanGoPrevious"), "false");
    EXPECT_EQ(MediaControlProperty(State(Status::Playing, "x", 1), "NoSuchProperty"), "");
}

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
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ChangedMediaControlProperties(row.before, row.after), row.changed);
    }
}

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
    std::string huge = "第1集\u202Eevil\n";
    while (huge.size() < 1024 * 1024)
        huge += "长";
    const MediaControlState state =
        ShownOnMediaControl(BrowserPlayback{PlaybackStatus::Playing, TextFromUtf8(huge)}, 0, true, false);
    EXPECT_EQ(state.status, MediaControlState::Status::Playing);
    EXPECT_TRUE(state.title.starts_with("第1集\uFFFDevil")) << state.title.substr(0, 40);
    EXPECT_EQ(state.title.find('\n'), std::string::npos);
    EXPECT_TRUE(state.title.ends_with("\u2026"));
    EXPECT_LT(state.title.size(), 3 * 2001 + 1);
    EXPECT_NE(MediaControlProperty(state, "Metadata").find(state.title.substr(0, 30)), std::string::npos);
}

} // namespace
