#pragma once

// The component runtime: start-up initialises it on the user-interface thread, and automation objects
// (see automation.h) can be made only while it is initialised.

// Initialises the runtime; true when this call did it, false when it already was.
bool InitializeComponentRuntime();
void UninitializeComponentRuntime();
bool IsComponentRuntimeInitialized();
