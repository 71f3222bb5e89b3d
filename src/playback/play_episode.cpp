#include "playback/play_episode.h"

#include "common/code_page.h"
#include "platform/player/browser_address.h"
#include "shell/playlist_entry.h"
#include "shell/windows.h"

namespace {

// The row played last and its entry: a search that fills the list anew leaves the row without it.
int playedRow = -1;
Text playedEntry;

int RowPlaying()
{
    if (playedRow >= 0 && ListBoxEntry(PlaylistBox, playedRow) == playedEntry)
        return playedRow;
    return GetIntProperty(PlaylistBox, Property::CurrentSelection);
}

std::optional<int> Neighbour(int step)
{
    return NeighbourEpisode(ListBoxCount(PlaylistBox), RowPlaying(), step,
                            [](int row) { return ListBoxEntry(PlaylistBox, row); });
}

void PlayNeighbour(int step)
{
    if (const std::optional<int> row = Neighbour(step)) {
        SetProperty(PlaylistBox, Property::CurrentSelection, std::int32_t{*row});
        PlayEpisode();
    }
}

} // namespace

void PlayEpisode()
{
    const std::int32_t row = GetIntProperty(PlaylistBox, Property::CurrentSelection);
    const Text entry = ListBoxEntry(PlaylistBox, row);
    const std::optional<PlaylistEpisode> episode = ReadPlaylistEntry(entry);
    if (!episode)
        return;
    SetProperty(MainWindow, Property::Caption, episode->title);
    if (episode->address) {
        playedRow = row;
        playedEntry = entry;
        BrowserNavigate(PlayerBrowser, *episode->address);
    }
}

void PlayNextEpisode()
{
    PlayNeighbour(1);
}

void PlayPreviousEpisode()
{
    PlayNeighbour(-1);
}

bool HasNextEpisode()
{
    return Neighbour(1).has_value();
}

bool HasPreviousEpisode()
{
    return Neighbour(-1).has_value();
}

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
