#include "playback/desktop_media_control.h"

#include "common/code_page.h"
#include "platform/desktop/media_control.h"
#include "platform/window_model/list_row.h"
#include "playback/play_episode.h"
#include "shell/windows.h"

#include <memory>

namespace {

std::unique_ptr<MediaControl> mediaControl;

MediaControlState PlaybackNow()
{
    const BrowserPlayback playback = BrowserShows(PlayerBrowser);
    MediaControlState state;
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
    // As the caption shows it: one line, nothing that reorders the text around it, cut where a row is.
    state.title = ListRowText(TextToUtf8(playback.title));
    state.row = RowPlaying();
    state.canGoNext = HasNextEpisode();
    state.canGoPrevious = HasPreviousEpisode();
    return state;
}

} // namespace

void PublishMediaControl()
{
    if (mediaControl)
        return;
    mediaControl = std::make_unique<MediaControl>("翎岫优酷网电视剧播放器", "io.github.series_player.SeriesPlayer",
                                                  [](PlayerCommand command) { CarryOutPlayerCommand(command); });
    ShowPlaybackOnMediaControl();
}

void ShowPlaybackOnMediaControl()
{
    if (mediaControl)
        mediaControl->Show(PlaybackNow());
}
