#pragma once

#include "platform/regex/automation.h"

#include <string_view>

// The component runtime: start-up initialises it on the user-interface thread, and automation objects
// (see automation.h) can be made only while it is initialised.

// Initialises the runtime; true when this call did it, false when it already was.
bool InitializeComponentRuntime();
void UninitializeComponentRuntime();
bool IsComponentRuntimeInitialized();

// Makes a new object of the class registered under progId ("VBScript.RegExp"). Null when the component
// runtime is not initialised, the class is unknown, or making it fails.
ObjectRef CreateAutomationObject(std::string_view progId) noexcept;
