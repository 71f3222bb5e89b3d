// The program's allocation functions: memory that cannot be had is a fatal error, reported with the size that
// was asked for.

#include "shell/program.h"
#include "shell/program_state.h"

#include <cstdlib>
#include <new>

namespace {

void* AllocateOrReport(std::size_t size)
{
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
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
