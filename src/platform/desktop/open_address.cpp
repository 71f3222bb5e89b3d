#include "platform/desktop/open_address.h"

#include "common/code_page.h"
#include "common/session_bus.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Looked up before forking: between fork and exec only async-signal-safe calls are made.
std::string FindOnPath(std::string_view name)
{
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/bin:/bin";
    while (true) {
        const std::size_t colon = rest.find(':');
        std::string candidate(rest.substr(0, colon));
        candidate = (candidate.empty() ? std::string(".") : candidate) + "/" + std::string(name);
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        rest.remove_prefix(colon + 1);
    }
}

} // namespace

void OpenAddress(const Text& address)
{
    const std::string utf8 = TextToUtf8(address);
    if (utf8.empty() || utf8.front() == '-')
        return;
    const std::string program = FindOnPath("xdg-open");
    if (program.empty())
        return;
    char* const arguments[] = {const_cast<char*>("xdg-open"), const_cast<char*>(utf8.c_str()), nullptr};
    // The desktop's own session bus, which the program's web engine does not get.
    std::vector<std::string> environment = EnvironmentForChildren();
    std::vector<char*> environmentPointers;
    for (std::string& entry : environment)
        environmentPointers.push_back(entry.data());
    environmentPointers.push_back(nullptr);
    // Forked twice: the intermediate child ends at once and is reaped here, so xdg-open, a child of init from
    // then on, never becomes a zombie of this program however long it runs.
    const pid_t child = fork();
    if (child == 0) {
        if (fork() == 0) {
            setsid();
            close_range(3, ~0U, 0);
            execve(program.c_str(), arguments, environmentPointers.data());
            _exit(127);
        }
        _exit(0);
    }
    if (child > 0)
        waitpid(child, nullptr, 0);
}
