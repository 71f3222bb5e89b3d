#pragma once

// Binds the commands of the program's windows to the routines that carry them out: searching and playing.
void BindProgramCommands();
