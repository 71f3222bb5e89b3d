#include "program_commands.h"

#include "playback/donation.h"
#include "playback/mobile_video.h"
#include "playback/play_episode.h"
#include "search/search_command.h"
#include "shell/windows.h"

namespace {

// The search fills the playlist; the player then gets ready for what it holds.
void SearchSeriesThenPreparePlayer()
{
    SearchSeries();
    PreparePlayer();
}

} // namespace

void BindProgramCommands()
{
    WindowCommands commands;
    commands.searchSeries = SearchSeriesThenPreparePlayer;
    commands.openMobileVideoWindow = OpenMobileVideoWindow;
    commands.openDonationPage = OpenDonationPage;
    commands.playEpisode = PlayEpisode;
    BindWindowCommands(commands);
}
