// The search from the search page to the playlist, with every page the fuzzer's.
// Input: the search term, then the page bodies in the order the search gets them, separated by 0xFF bytes
// (never part of UTF-8, nor of a code page 936 text). A get after the last body gets empty bytes.

#include "common/code_page.h"
#include "fuzz_support.h"
#include "platform/regex/component_runtime.h"
#include "search/series_search.h"
#include "shell/playlist_entry.h"
#include "shell/program_state.h"

#include <string>

namespace {

class FuzzedSurroundings : public SearchSurroundings
{
public:
    explicit FuzzedSurroundings(std::vector<std::string_view> bodies) : bodies_(std::move(bodies)) {}

    Bytes Get(const Text& address) override
    {
        FUZZ_CHECK(clears == 1);
        if (address.Empty())
            return Bytes();
        ++gets;
        return next_ < bodies_.size() ? Bytes(bodies_[next_++]) : Bytes();
    }
    void ClearPlaylist() override
    {
        FUZZ_CHECK(clears == 0 && entries.empty());
        ++clears;
    }
    void AppendToPlaylist(const Text& entry) override
    {
        FUZZ_CHECK(clears == 1 && notFound == 0);
        entries.push_back(entry);
    }
    void ShowNotFound(const Text& message) override
    {
        FUZZ_CHECK(clears == 1 && entries.empty() && !message.Empty());
        ++notFound;
    }

    int clears = 0;
    int gets = 0;
    int notFound = 0;
    std::vector<Text> entries;

private:
    std::vector<std::string_view> bodies_;
    std::size_t next_ = 0;
};

SiteConfiguration FuzzSites()
{
    SiteConfiguration sites;
    sites.searchSiteHost = Text("search.test");
    sites.videoSiteHost = Text("v.video.test");
    sites.playerHost = Text("player.test");
    return sites;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeComponentRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string_view> pieces = SplitInput(InputBytes(data, size), '\xFF');
    SearchTerm = Text(pieces.front());
    pieces.erase(pieces.begin());

    static const SiteConfiguration sites = FuzzSites();
    static const Text label = TextFromUtf8("| |播放地址| |");
    FuzzedSurroundings surroundings(std::move(pieces));
    FillPlaylistFromSearch(sites, surroundings);

    FUZZ_CHECK(surroundings.clears == 1);
    // One separator per show, after its episodes; the not-found message only when no show was found.
    int separators = 0;
    for (const Text& entry : surroundings.entries) {
        if (entry == PlaylistSeparator()) {
            ++separators;
            continue;
        }
        FUZZ_CHECK(entry.View().find(label.View()) != std::string_view::npos);
    }
    FUZZ_CHECK(surroundings.entries.empty() || surroundings.entries.back() == PlaylistSeparator());
    // The search page, then per show its page and, when it links one, its detail page.
    FUZZ_CHECK(surroundings.gets >= 1 + separators && surroundings.gets <= 1 + 2 * separators);
    FUZZ_CHECK(surroundings.notFound == (separators == 0 ? 1 : 0));

    ReleaseGlobals();
    return 0;
}
