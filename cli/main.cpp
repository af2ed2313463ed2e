#include <clocale>
#include <iostream>

#include "cli/console_program.h"
#include "platform/ending_signals.h"

// Standard input: a terminal gets line editing, a pipe or a file is read as it comes.
int main() {
    // First, before the library or any thread starts: the signals that end the console are blocked
    // in every thread, and one thread of the console's own takes them.
    vrl::platform::BlockEndingSignals();
    // A typed line is read in the user's character set; numbers stay in the C locale.
    std::setlocale(LC_CTYPE, "");
    return qvtr::RunConsoleProgram(std::cin, true);
}
