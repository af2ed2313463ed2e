#include <iostream>

#include "cli/console_program.h"

// Standard input: a terminal gets line editing, a pipe or a file is read as it comes.
int main() { return qvtr::RunConsoleProgram(std::cin, true); }
