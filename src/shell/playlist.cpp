/*
 * Sends every playlist change both to PlaylistBox and to PlayerBrowser's player, so that the row
 * chosen in the list is the row the player plays.
 */
#include "shell/playlist.h"

#include "shell/playlist_entry.h"
#include "shell/windows.h"

void ClearPlaylist()
{
    ListBoxClear(PlaylistBox);
    BrowserPlaylistCleared(PlayerBrowser);
}

void AppendToPlaylist(const Text& entry)
{
    ListBoxAppend(PlaylistBox, entry);
    BrowserPlaylistAppended(PlayerBrowser, ReadPlaylistEntry(entry));
}

void PlaySelectedRow()
{
    BrowserPlayRow(PlayerBrowser, GetIntProperty(PlaylistBox, Property::CurrentSelection));
}
