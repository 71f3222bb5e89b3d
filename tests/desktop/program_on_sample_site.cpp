// The real program with its searches and episodes pointed at a sample site of its own on 127.0.0.1, for the tests
// that drive it from outside as a user does: keys through the X server, a screen reader on the accessibility bus.
// A line on standard input stops the site, so that the episodes chosen after it cannot be loaded; "site stopped" on
// standard output says when the connections that the browser kept open to it are closed too. Its movies are silent,
// unless --with-sound is given, and play for the sample site's usual length, unless --episode-seconds N says;
// --episode-files DIR serves that folder's files as every episode's instead (its v.swf, and what it asks for).

#include "common/site_configuration.h"
#include "program_commands.h"
#include "sample_site.h"
#include "search/search_command.h"
#include "shell/program.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    SampleSiteOptions options;
    options.silentMovies = true;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--with-sound")
            options.silentMovies = false;
        else if (option == "--episode-seconds" && i + 1 < argc)
            options.episodeSeconds = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (option == "--episode-files" && i + 1 < argc)
            options.episodeFiles = argv[++i];
    }
    static SampleSite site(options);
    if (!site.Start()) {
        std::fputs("program_on_sample_site: the sample site cannot listen\n", stderr);
        return 2;
    }
    std::thread([] {
        std::string line;
        if (std::getline(std::cin, line)) {
            site.Stop();
            std::puts("site stopped");
            std::fflush(stdout);
        }
    }).detach();

    static SiteConfiguration sites;
    sites.searchSiteHost = Text(site.Host());
    sites.videoSiteHost = Text(site.Host());
    sites.playerHost = Text(site.Host());
    sites.mobileSiteHost = Text(site.Host());
    sites.donationAddress = Text("http://" + site.Host() + "/donate");
    UseSearchSitesForTests(&sites);
    BindProgramCommands();
    StartProgram();
}
