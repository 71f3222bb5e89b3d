/*
 * Opens the built-in configuration's donation address through OpenAddress.
 */
#include "playback/donation.h"

#include "common/site_configuration.h"
#include "platform/desktop/open_address.h"

void OpenDonationPage()
{
    OpenAddress(BuiltInSiteConfiguration().donationAddress);
}
