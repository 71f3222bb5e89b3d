#include "program_commands.h"

#include "playback/donation.h"
#include "playback/mobile_video.h"
#include "playback/play_episode.h"
#include "search/search_command.h"
#include "shell/windows.h"

void BindProgramCommands()
{
    WindowCommands commands;
    commands.searchSeries = SearchSeries;
    commands.openMobileVideoWindow = OpenMobileVideoWindow;
    commands.openDonationPage = OpenDonationPage;
    commands.playEpisode = PlayEpisode;
    BindWindowCommands(commands);
}
