#pragma once

#include "common/text.h"

#include <cstdint>

struct WindowDefinition;

// Start-up and shutdown of the program.

// The program's entry: brings the program up, runs the message loop and ends the process; never returns.
[[noreturn]] void StartProgram();

// StartProgram with another start-up window; the toolkit may already have been started by the caller.
[[noreturn]] void StartProgramWith(const WindowDefinition& startupWindow);

// Runs the end sequence and ends the process with exitCode.
[[noreturn]] void EndProgram(std::int32_t exitCode);

// Shows the fatal-error box, then ends the process with exit code -1 without releasing the globals.
[[noreturn]] void ReportFatalError(std::int32_t code, const Text& message);

// Handlers of the will-be-destroyed events of MainWindow and PlaylistWindow.
void EndOnMainWindowDestroyed();
void EndOnPlaylistWindowDestroyed();
