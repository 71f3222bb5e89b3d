/*
 * Keeps one process-wide initialised flag and makes automation objects from a fixed table that
 * pairs class names with factory functions.
 */
#include "platform/regex/component_runtime.h"

#include "common/ascii.h"
#include "platform/regex/script_regexp.h"

#include <array>

namespace {

bool initialized = false;

struct ClassEntry
{
    std::string_view progId;
    ObjectRef (*make)();
};

constexpr std::array Classes{
    ClassEntry{"VBScript.RegExp", &CreateScriptRegExp},
};

} // namespace

bool InitializeComponentRuntime()
{
    // A repeated call changes nothing and returns false; one Uninitialize clears the flag however
    // many times Initialize ran.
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

ObjectRef CreateAutomationObject(std::string_view progId) noexcept
{
    if (!IsComponentRuntimeInitialized())
        return nullptr;
    for (const ClassEntry& entry : Classes) {
        // Names compare without regard to ASCII case, so "vbscript.regexp" finds its entry; the
        // first matching entry is made, and a throwing factory gives null.
        if (!EqualIgnoringAsciiCase(progId, entry.progId))
            continue;
        try {
            return entry.make();
        } catch (...) {
            return nullptr;
        }
    }
    return nullptr;
}
