// The real program with its searches and episodes pointed at a sample site of its own on 127.0.0.1, for the tests
// that drive it from outside as a user does: keys through the X server, a screen reader on the accessibility bus.
// A line on standard input stops the site, so that the episodes chosen after it cannot be loaded; "site stopped" on
// standard output says when the connections that the browser kept open to it are closed too. Its movies are silent,
// unless --with-sound is given.

#include "common/site_configuration.h"
#include "program_commands.h"
#include "sample_site.h"
#include "search/search_command.h"
#include "shell/program.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    SampleSiteOptions options;
    options.silentMovies = !(argc > 1 && std::string(argv[1]) == "--with-sound");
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
