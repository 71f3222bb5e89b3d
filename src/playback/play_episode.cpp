#include "playback/play_episode.h"

#include "playback/split_text.h"
#include "search/series_search.h"
#include "shell/windows.h"

void PlayEpisode()
{
    {
        const Text entry = ListBoxEntry(PlaylistBox, GetIntProperty(PlaylistBox, Property::CurrentSelection));
        if (entry == PlaylistSeparator())
            return;
    }
    TextArray fields;
    {
        const Text entry = ListBoxEntry(PlaylistBox, GetIntProperty(PlaylistBox, Property::CurrentSelection));
        fields = SplitText(entry, Text("| |"));
    }
    if (fields.Count() < 1)
        return;
    SetProperty(MainWindow, Property::Caption, fields.Item(1));
    if (fields.Count() < 3)
        return;
    BrowserNavigate(PlayerBrowser, fields.Item(3));
}
