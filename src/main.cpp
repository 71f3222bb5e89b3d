#include "shell/program.h"

int main()
{
    StartProgram();
}
