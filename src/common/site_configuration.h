#pragma once

#include "common/text.h"

// The hosts and addresses the program talks to. The program uses the values fixed at build time; tests
// hand their own to the code that takes a SiteConfiguration, to point it at a local server.
struct SiteConfiguration
{
    Text searchSiteHost;  // the video search site
    Text videoSiteHost;   // episode pages, spelled as the detail pages' links spell it
    Text playerHost;      // the video site's player
    Text mobileSiteHost;  // the mobile pages, a host name without a scheme
    Text donationAddress; // an HTTPS address (the sample site's own page in a build pointed at it)
};

const SiteConfiguration& BuiltInSiteConfiguration();
