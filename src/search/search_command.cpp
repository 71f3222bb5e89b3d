#include "search/search_command.h"

#include "common/code_page.h"
#include "common/site_configuration.h"
#include "platform/net/http_client.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/window_layer.h"
#include "search/series_search.h"
#include "shell/program_state.h"
#include "shell/windows.h"

#include <optional>

#include <wx/utils.h>

namespace {

const SiteConfiguration* sitesForTests = nullptr;

// The search fills PlaylistBox and blocks the window while it gets the pages, under a busy cursor that goes
// before the not-found box shows, so that the box is not answered under an hourglass.
class PlaylistSurroundings : public SearchSurroundings
{
public:
    PlaylistSurroundings() { busy_.emplace(); }

    Bytes Get(const Text& address) override { return HttpGet(address); }
    void ClearPlaylist() override { ListBoxClear(PlaylistBox); }
    void AppendToPlaylist(const Text& entry) override { ListBoxAppend(PlaylistBox, entry); }
    void ShowNotFound(const Text& message) override
    {
        busy_.reset();
        ShowMessageBox(message, TextFromUtf8("信息："), MessageIcon::None);
    }

private:
    std::optional<wxBusyCursor> busy_;
};

} // namespace

void SearchSeries()
{
    if (!ShowInputBox(TextFromUtf8("搜索"), TextFromUtf8("输入您想看的电视剧的名字"), SearchTerm))
        return;
    PlaylistSurroundings surroundings;
    SearchForSeries(sitesForTests ? *sitesForTests : BuiltInSiteConfiguration(), surroundings);
}

void UseSearchSitesForTests(const SiteConfiguration* sites)
{
    sitesForTests = sites;
}
