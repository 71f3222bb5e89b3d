/*
 * Builds playlist entries and reads them back, with the same "| |" delimiter on both sides.
 */
#include "shell/playlist_entry.h"

#include "common/code_page.h"
#include "shell/split_text.h"

namespace {

const Text& FieldDelimiter()
{
    static const Text delimiter("| |");
    return delimiter;
}

} // namespace

Text PlaylistItem(const Text& title, const Text& episodeId, const Text& playerHost)
{
    // The label is the second field: readers skip it.
    static const Text label = FieldDelimiter() + TextFromUtf8("播放地址") + FieldDelimiter();
    return title + label + Text("http://") + playerHost + Text("/player.php/sid/") + episodeId + Text("/v.swf");
}

const Text& PlaylistSeparator()
{
    static const Text separator("\r\n");
    return separator;
}

std::optional<PlaylistEpisode> ReadPlaylistEntry(const Text& entry)
{
    // Checked before splitting, because the separator would otherwise split into one field and be
    // read as an episode title.
    if (entry == PlaylistSeparator())
        return std::nullopt;
    const TextArray fields = SplitText(entry, FieldDelimiter());
    if (fields.Count() < 1)
        return std::nullopt;
    PlaylistEpisode episode{fields.Item(1), std::nullopt};
    // With fewer than three fields, the episode has a title and no address.
    if (fields.Count() >= 3)
        episode.address = fields.Item(3);
    return episode;
}
