#include "search/search_command.h"

#include "common/code_page.h"
#include "common/site_configuration.h"
#include "platform/net/http_client.h"
#include "platform/ui/busy_work.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/window_layer.h"
#include "search/series_search.h"
#include "shell/playlist.h"
#include "shell/program_state.h"
#include "shell/windows.h"

namespace {

const SiteConfiguration* sitesForTests = nullptr;

// The search fills PlaylistBox while it gets the pages as busy work: the windows keep painting under the busy
// cursor, take no input, and Esc or closing either window cancels the search. The busy state ends before the
// not-found box shows, so that the box can be answered. A get still running at the search's deadline is abandoned.
class PlaylistSurroundings : public SearchSurroundings, private HttpWait
{
public:
    Bytes Get(const Text& address) override
    {
        DeadlineWait wait(*this, deadline_);
        return HttpGet(address, HttpClientLimits{}, wait).body;
    }
    void SearchEndsBy(std::chrono::steady_clock::time_point deadline) override { deadline_ = deadline; }
    void ClearPlaylist() override { ::ClearPlaylist(); }
    void AppendToPlaylist(const Text& entry) override { ::AppendToPlaylist(entry); }
    void ShowNotFound(const Text& message) override
    {
        busy_.End();
        ShowMessageBox(message, TextFromUtf8("信息："), MessageIcon::None);
    }
    bool Cancelled() override { return busy_.LeaveRequested(); }

private:
    bool Wait(std::span<pollfd> sockets, std::chrono::milliseconds timeout) override
    {
        return busy_.Wait(sockets, timeout);
    }

    BusyWork busy_{{&MainWindow, &PlaylistWindow}};
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + SearchDeadline;
};

} // namespace

void SearchSeries(const std::function<void(const SiteConfiguration& sites)>& begins)
{
    const SiteConfiguration& sites = sitesForTests ? *sitesForTests : BuiltInSiteConfiguration();
    if (begins)
        begins(sites);
    if (!ShowInputBox(TextFromUtf8("搜索"), TextFromUtf8("输入您想看的电视剧的名字"), SearchTerm))
        return;
    PlaylistSurroundings surroundings;
    FillPlaylistFromSearch(sites, surroundings);
    // The user goes on in the list; one who left the search with Esc stays where the key was pressed.
    if (!surroundings.Cancelled())
        FocusControl(PlaylistBox);
}

void UseSearchSitesForTests(const SiteConfiguration* sites)
{
    sitesForTests = sites;
}
