#pragma once

// The toolkit under the window layer: its start, the message loop and its end.

// Starts the toolkit on this thread unless it already runs; false when it cannot (no display).
bool InitializeToolkit();
bool IsToolkitInitialized();

// Runs the message loop until QuitMessageLoop; returns at once when no window of the program is open.
void RunMessageLoop();
// Ends the message loop when it has started and no window of the program is left open.
void QuitMessageLoopIfNoWindowLeft();
