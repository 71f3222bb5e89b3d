#pragma once

// The menu command "捐助作者": the donation page in the desktop's web browser.
void OpenDonationPage();
