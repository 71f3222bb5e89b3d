#pragma once

#include "platform/window_layer.h"

// The program's three windows and their controls.

extern const WindowDefinition MainWindow;
extern const WindowDefinition PlaylistWindow;
extern const WindowDefinition MobileVideoWindow;

extern const ControlRef PlayerBrowser;
extern const ControlRef PlaylistBox;
extern const ControlRef MobileBrowser;

// MainWindow's designed caption.
Text MainWindowCaption();
