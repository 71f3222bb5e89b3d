#include "playback/desktop_media_control.h"

#include "common/code_page.h"
#include "platform/desktop/media_control.h"
#include "playback/play_episode.h"
#include "shell/windows.h"

#include <memory>

namespace {

std::unique_ptr<MediaControl> mediaControl;
int track = 0;
std::string trackTitle;

MediaControlState PlaybackNow()
{
    MediaControlState state;
    switch (BrowserPlaybackStatus(PlayerBrowser)) {
    case PlaybackStatus::Playing:
        state.status = MediaControlState::Status::Playing;
        break;
    case PlaybackStatus::Paused:
        state.status = MediaControlState::Status::Paused;
        break;
    default:
        break;
    }
    // The caption names the episode chosen; before any, it is the program's own.
    const Text caption = GetTextProperty(MainWindow, Property::Caption);
    state.title = caption == MainWindowCaption() ? std::string() : TextToUtf8(caption);
    if (state.title != trackTitle) {
        trackTitle = state.title;
        ++track;
    }
    state.track = state.title.empty() ? 0 : track;
    state.canPlay = state.status == MediaControlState::Status::Paused;
    state.canPause = state.status == MediaControlState::Status::Playing;
    state.canGoNext = HasNextEpisode();
    state.canGoPrevious = HasPreviousEpisode();
    return state;
}

} // namespace

void PublishMediaControl()
{
    if (mediaControl)
        return;
    MediaControlActions actions;
    actions.raise = [] { ActivateWindow(MainWindow); };
    actions.quit = [] { DestroyWindow(MainWindow); }; // as Esc: the program ends with 0
    actions.playPause = [] { BrowserTogglePause(PlayerBrowser); };
    actions.play = [] { BrowserResume(PlayerBrowser); };
    actions.pause = [] { BrowserPause(PlayerBrowser); };
    actions.stop = [] { BrowserPause(PlayerBrowser); }; // a movie stopped would start again: it waits instead
    actions.next = PlayNextEpisode;
    actions.previous = PlayPreviousEpisode;
    mediaControl = std::make_unique<MediaControl>("翎岫优酷网电视剧播放器", "io.github.series_player.SeriesPlayer",
                                                  std::move(actions));
    ShowPlaybackOnMediaControl();
}

void ShowPlaybackOnMediaControl()
{
    if (mediaControl)
        mediaControl->Show(PlaybackNow());
}
