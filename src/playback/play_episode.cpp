#include "playback/play_episode.h"

#include "shell/playlist_entry.h"
#include "shell/windows.h"

void PlayEpisode()
{
    const std::optional<PlaylistEpisode> episode =
        ReadPlaylistEntry(ListBoxEntry(PlaylistBox, GetIntProperty(PlaylistBox, Property::CurrentSelection)));
    if (!episode)
        return;
    SetProperty(MainWindow, Property::Caption, episode->title);
    if (episode->address)
        BrowserNavigate(PlayerBrowser, *episode->address);
}
