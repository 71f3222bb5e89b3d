/*
 * Builds the configuration once from the build-time host macros, in SiteConfiguration's field
 * order, and returns that same instance on every call.
 */
#include "common/site_configuration.h"

#include "build_configuration.h"

const SiteConfiguration& BuiltInSiteConfiguration()
{
    static const SiteConfiguration configuration{
        Text(SERIES_PLAYER_SEARCH_SITE_HOST), Text(SERIES_PLAYER_VIDEO_SITE_HOST),  Text(SERIES_PLAYER_PLAYER_HOST),
        Text(SERIES_PLAYER_MOBILE_SITE_HOST), Text(SERIES_PLAYER_DONATION_ADDRESS),
    };
    return configuration;
}
