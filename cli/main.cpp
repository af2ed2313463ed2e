#include <iostream>

#include "cli/console_program.h"

int main() { return qvtr::RunConsoleProgram(std::cin); }
