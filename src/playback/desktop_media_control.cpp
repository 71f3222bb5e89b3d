/*
 * Publishes one desktop media control for PlayerBrowser and keeps it in step with what that
 * browser shows. PublishMediaControl makes the control once and routes each command the control
 * receives back to PlayerBrowser; ShowPlaybackOnMediaControl then pushes a fresh state built by
 * ShownOnMediaControl, and does nothing before the control exists.
 */
#include "playback/desktop_media_control.h"

#include "common/code_page.h"
#include "platform/window_model/list_row.h"
#include "shell/windows.h"

#include <chrono>
#include <memory>

namespace {

std::unique_ptr<MediaControl> mediaControl;

} // namespace

MediaControlState ShownOnMediaControl(const BrowserPlayback& playback)
{
    MediaControlState state;
    // Any status other than Playing or Paused leaves the state's default status.
    switch (playback.status) {
    case PlaybackStatus::Playing:
        state.status = MediaControlState::Status::Playing;
        break;
    case PlaybackStatus::Paused:
        state.status = MediaControlState::Status::Paused;
        break;
    default:
        break;
    }
    state.title = ListRowText(TextToUtf8(playback.title));
    state.row = playback.row;
    state.canGoNext = playback.canGoNext;
    state.canGoPrevious = playback.canGoPrevious;
    // With no known length, neither length nor position is sent; a sent position is stamped with
    // the time it was read.
    if (playback.length) {
        state.length = std::chrono::microseconds(*playback.length).count();
        state.position = std::chrono::microseconds(playback.position).count();
        state.positionAt = MediaControlNow();
    }
    return state;
}

void PublishMediaControl()
{
    // A second call keeps the existing control and shows nothing new.
    if (mediaControl)
        return;
    mediaControl =
        std::make_unique<MediaControl>("翎岫优酷网电视剧播放器", "io.github.series_player.SeriesPlayer",
                                       [](PlayerCommand command) { BrowserCommand(PlayerBrowser, command); });
    ShowPlaybackOnMediaControl();
}

void ShowPlaybackOnMediaControl()
{
    if (mediaControl)
        mediaControl->Show(ShownOnMediaControl(BrowserShows(PlayerBrowser)));
}
