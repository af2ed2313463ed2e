// User output of the console program. Every routine formats and writes its whole text under one
// lock, so lines from the acquisition timer thread never mix with lines of the console thread.
// The indentation is passed per call (two blanks per level, 0 to 40) for the same reason.
#pragma once

namespace qvtr {

inline constexpr int kConsoleIndentMax = 40;

// Text as given: no indentation, no line end.
void ConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Indentation, then the text; no line end.
void ConsolePrintIndented(int indentLevel, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Indentation, the text and a line end: the main output routine of every handler.
void ConsolePrintLine(int indentLevel, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "Error: ", the text and a line end.
void ConsolePrintError(const char* format, ...) __attribute__((format(printf, 1, 2)));

int ClampIndentLevel(int level);

// Keeps the console's output to one thread while it prints lines that belong together (the lines
// the acquisition task prints for one event and the prompt after them): what other threads print
// waits until the block ends. The print routines take the same lock, so they work inside a block;
// blocks nest. A block must not wait for another thread that prints, nor for anything slow (the
// library's stop, a file's sync): the console's other output waits for it.
class ConsoleOutputBlock {
public:
    ConsoleOutputBlock();
    ~ConsoleOutputBlock();
    ConsoleOutputBlock(const ConsoleOutputBlock&) = delete;
    ConsoleOutputBlock& operator=(const ConsoleOutputBlock&) = delete;
};

}  // namespace qvtr
