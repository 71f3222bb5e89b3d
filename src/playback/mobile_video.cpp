#include "playback/mobile_video.h"

#include "shell/windows.h"

void OpenMobileVideoWindow()
{
    // While it is open, PlaylistWindow's commands run nested inside this call; choosing this one again only
    // brings the open window forward.
    OpenWindow(MobileVideoWindow, nullptr, true);
}
