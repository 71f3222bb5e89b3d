/*
 * Binds the program's commands before the program starts.
 */
#include "program_commands.h"
#include "shell/program.h"

int main()
{
    BindProgramCommands();
    StartProgram();
}
