#include "playback/play_episode.h"

#include "common/code_page.h"
#include "platform/player/browser_address.h"
#include "shell/playlist_entry.h"
#include "shell/windows.h"

void PreparePlayer()
{
    std::optional<Text> first;
    for (int i = 0; i < ListBoxCount(PlaylistBox); ++i) {
        const std::optional<PlaylistEpisode> episode = ReadPlaylistEntry(ListBoxEntry(PlaylistBox, i));
        if (!episode || !episode->address)
            continue;
        if (!first)
            first = episode->address;
        else if (!SameOrigin(TextToUtf8(*first), TextToUtf8(*episode->address)))
            return;
    }
    if (first)
        BrowserPrepare(PlayerBrowser, *first);
}

void PreparePlayerForSite(const Text& playerHost)
{
    // Any movie's address of the host will do: the player is made ready for its site.
    BrowserPrepare(PlayerBrowser, Text("http://") + playerHost + Text("/v.swf"));
}
