#include "playback/mobile_video.h"

void OpenMobileVideoWindow() {}
