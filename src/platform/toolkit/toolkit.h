#pragma once

// The toolkit under the window layer: its start, the message loop and its end.

// Starts the toolkit on this thread unless it already runs; false when it cannot (no display).
bool InitializeToolkit();
bool IsToolkitInitialized();

// Runs the message loop until QuitMessageLoop.
void RunMessageLoop();
// Ends the message loop once it has started; before that, does nothing.
void QuitMessageLoop();

// Calls `asked` from the message loop when the system asks the program to end: SIGTERM (the session ending, a
// service manager, kill), SIGINT or SIGHUP (its terminal). Only the first such signal is taken; any later one ends
// the process at once, as it would have without this.
void OnEndAsked(void (*asked)());
