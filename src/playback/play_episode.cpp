#include "playback/play_episode.h"

#include "common/code_page.h"
#include "platform/player/browser_address.h"
#include "shell/playlist_entry.h"
#include "shell/windows.h"

namespace {

// The row played last and its entry: a search that fills the list anew leaves the row without it.
int playedRow = -1;
Text playedEntry;

// Where Next and Previous go from: the row playing, or before any, the row selected.
int RowToGoFrom()
{
    const int playing = RowPlaying();
    return playing >= 0 ? playing : GetIntProperty(PlaylistBox, Property::CurrentSelection);
}

std::optional<int> Neighbour(int step)
{
    return NeighbourEpisode(ListBoxCount(PlaylistBox), RowToGoFrom(), step,
                            [](int row) { return ListBoxEntry(PlaylistBox, row); });
}

// The row's title becomes the caption, and its episode, when it has an address, plays under that title.
void PlayRow(int row)
{
    const Text entry = ListBoxEntry(PlaylistBox, row);
    const std::optional<PlaylistEpisode> episode = ReadPlaylistEntry(entry);
    if (!episode)
        return;
    SetProperty(MainWindow, Property::Caption, episode->title);
    if (episode->address) {
        playedRow = row;
        playedEntry = entry;
        BrowserNavigate(PlayerBrowser, *episode->address, episode->title);
    }
}

void PlayNeighbour(int step)
{
    if (const std::optional<int> row = Neighbour(step)) {
        SetProperty(PlaylistBox, Property::CurrentSelection, std::int32_t{*row});
        PlayRow(*row);
    }
}

} // namespace

void PlayEpisode()
{
    PlayRow(GetIntProperty(PlaylistBox, Property::CurrentSelection));
}

bool CarryOutPlayerCommand(PlayerCommand command)
{
    switch (command) {
    case PlayerCommand::Next:
        PlayNeighbour(1);
        return true;
    case PlayerCommand::Previous:
        PlayNeighbour(-1);
        return true;
    case PlayerCommand::Raise:
        ActivateWindow(MainWindow);
        return true;
    case PlayerCommand::Quit:
        DestroyWindow(MainWindow); // as Esc: the program ends with 0
        return true;
    default:
        return BrowserCommand(PlayerBrowser, command);
    }
}

int RowPlaying()
{
    return playedRow >= 0 && ListBoxEntry(PlaylistBox, playedRow) == playedEntry ? playedRow : -1;
}

bool HasNextEpisode()
{
    return Neighbour(1).has_value();
}

std::optional<Text> NextEpisodeTitle()
{
    const std::optional<int> row = Neighbour(1);
    if (!row)
        return std::nullopt;
    const std::optional<PlaylistEpisode> episode = ReadPlaylistEntry(ListBoxEntry(PlaylistBox, *row));
    return episode ? std::optional<Text>(episode->title) : std::nullopt;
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
