#include "platform/regex/component_runtime.h"

namespace {
bool initialized = false;
}

bool InitializeComponentRuntime()
{
    if (initialized)
        return false;
    initialized = true;
    return true;
}

void UninitializeComponentRuntime()
{
    initialized = false;
}

bool IsComponentRuntimeInitialized()
{
    return initialized;
}
