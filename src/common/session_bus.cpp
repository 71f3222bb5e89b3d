/*
 * Keeps the first session bus address noted and rebuilds the environment for child programs: every
 * DBUS_SESSION_BUS_ADDRESS entry is dropped, and one naming the noted address is added when that
 * address is not empty.
 */
#include "common/session_bus.h"

#include <string_view>
#include <unistd.h>

namespace {

std::string noted;
bool wasNoted = false;

constexpr std::string_view Variable = "DBUS_SESSION_BUS_ADDRESS=";

} // namespace

void NoteSessionBusAddress(std::string address)
{
    // Later calls are ignored, even when the first one noted an empty address.
    if (!wasNoted) {
        noted = std::move(address);
        wasNoted = true;
    }
}

const std::string& SessionBusAddress()
{
    return noted;
}

std::vector<std::string> EnvironmentForChildren()
{
    std::vector<std::string> environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (!std::string_view(*entry).starts_with(Variable))
            environment.emplace_back(*entry);
    }
    if (!noted.empty())
        environment.push_back(std::string(Variable) + noted);
    return environment;
}
