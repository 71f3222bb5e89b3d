#include "playback/donation.h"

void OpenDonationPage() {}
