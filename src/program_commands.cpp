#include "program_commands.h"

#include "common/site_configuration.h"
#include "playback/desktop_media_control.h"
#include "playback/donation.h"
#include "playback/mobile_video.h"
#include "playback/play_episode.h"
#include "search/search_command.h"
#include "shell/windows.h"

namespace {

// The player gets ready for the site's movies while the search fills the playlist, and then for what it holds, when
// that is another site's.
void SearchSeriesThenPreparePlayer()
{
    SearchSeries([](const SiteConfiguration& sites) { PreparePlayerForSite(sites.playerHost); });
    PreparePlayer();
}

} // namespace

void BindProgramCommands()
{
    WindowCommands commands;
    commands.searchSeries = SearchSeriesThenPreparePlayer;
    commands.openMobileVideoWindow = OpenMobileVideoWindow;
    commands.openDonationPage = OpenDonationPage;
    commands.mainWindowOpened = PublishMediaControl;
    commands.playbackChanged = ShowPlaybackOnMediaControl;
    BindWindowCommands(commands);
}
