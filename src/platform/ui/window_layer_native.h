#pragma once

#include "platform/ui/window_layer.h"

class wxFrame;
class wxWindow;

// The toolkit side of the window layer, for start-up, shutdown and tests.

// Creates the hidden window that owns windows without a taskbar button.
void InitializeWindowLayer();
// Tears down every open window and its controls without raising any event.
void DestroyAllWindows();
// Destroys the hidden window.
void ReleaseWindowLayer();

// The toolkit's window for an open window or control; null when it is not open.
wxFrame* NativeWindow(const WindowDefinition& window);
wxWindow* NativeControl(const ControlRef& control);
