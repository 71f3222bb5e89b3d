#include "shell/program.h"

#include <cstdlib>

void StartProgram()
{
    std::exit(0);
}
