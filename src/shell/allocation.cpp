// The program's allocation functions: memory that cannot be had is a fatal error, reported with the size that
// was asked for.

#include "shell/program.h"
#include "shell/program_state.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <unistd.h>
#include <utility>

namespace {

// Set aside at start and given back when an allocation fails: the box that reports the failure needs memory of
// its own. Untouched, it takes address space only.
constexpr std::size_t ReserveBytes = 8 * 1024 * 1024;
void* reserve = std::malloc(ReserveBytes);
std::atomic<bool> reporting{false};

void* AllocateOrReport(std::size_t size)
{
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    if (reporting.exchange(true)) {
        // The report itself, or another thread meanwhile, found no memory either: say so without allocating.
        static constexpr char message[] = "series-player: out of memory\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
        _exit(255);
    }
    std::free(std::exchange(reserve, nullptr));
    ReportFatalError(0, AllocationFailureMessage(size));
}

} // namespace

void* operator new(std::size_t size)
{
    return AllocateOrReport(size);
}

void* operator new[](std::size_t size)
{
    return AllocateOrReport(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
