#pragma once

#include "common/text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The series name last confirmed in the search box, and the text of the page fetched last (between the two
// fetches of one show, the detail-page address). Both start empty and are released by ReleaseGlobals.
extern Text SearchTerm;
extern Text PageText;

// The program's exit routine.
void ReleaseGlobals();

// The text of the fatal-error box for an error code (0 for none) and a message (possibly empty).
Text FatalErrorBoxText(std::int32_t code, const Text& message);

// The fatal-error message for an allocation of the given size that failed.
Text AllocationFailureMessage(std::size_t bytes);

// The folder part of the program file's full path: everything before the last "/".
std::string ProgramFolder(std::string_view programPath);
