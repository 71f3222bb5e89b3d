#pragma once

// The menu command "手机视频下载": the video site's mobile pages in a window of their own.
void OpenMobileVideoWindow();
