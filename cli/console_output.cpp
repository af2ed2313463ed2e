/*
 * Formats printf-style text into one string and writes it to standard output in one call while
 * holding a process-wide recursive lock. ConsoleOutputBlock holds that same lock for its whole
 * lifetime, so print routines called inside a block lock again without deadlock.
 */
#include "cli/console_output.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/console.h"

namespace qvtr {
namespace {

// Recursive: a block holds it around print routines that take it again.
std::recursive_mutex& TheConsoleLock() {
    // Never destroyed: the timer thread may still print while the process exits.
    static auto* lock = new std::recursive_mutex();
    return *lock;
}

// The size is measured on a copy of args, because vsnprintf consumes a va_list. The buffer gets
// n+1 bytes for the terminating NUL, then is trimmed: "%d" with 42 gives n=2 and appends "42". An
// empty result or an encoding error (n<=0) appends nothing.
void AppendFormatted(std::string& out, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return;
    size_t start = out.size();
    out.resize(start + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + start, static_cast<size_t>(n) + 1, format, args);
    out.resize(start + static_cast<size_t>(n));
}

void Write(const char* lead, int indentLevel, bool lineEnd, const char* format, va_list args) {
    std::lock_guard<std::recursive_mutex> guard(TheConsoleLock());
    // The level is clamped to 0..40 and gives two blanks per level: level 3 gives 6 blanks, and -1
    // gives none.
    std::string text(static_cast<size_t>(ClampIndentLevel(indentLevel)) * 2, ' ');
    text += lead;
    AppendFormatted(text, format, args);
    if (lineEnd) text += '\n';
    vrl::platform::WriteStandardOutput(text);
}

}  // namespace

int ClampIndentLevel(int level) { return std::clamp(level, 0, kConsoleIndentMax); }

// The unlock in the destructor must run on the thread that constructed the block, as
// std::recursive_mutex requires.
ConsoleOutputBlock::ConsoleOutputBlock() { TheConsoleLock().lock(); }

ConsoleOutputBlock::~ConsoleOutputBlock() { TheConsoleLock().unlock(); }

void ConsolePrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Write("", 0, false, format, args);
    va_end(args);
}

void ConsolePrintIndented(int indentLevel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Write("", indentLevel, false, format, args);
    va_end(args);
}

void ConsolePrintLine(int indentLevel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Write("", indentLevel, true, format, args);
    va_end(args);
}

void ConsolePrintError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Write("Error: ", 0, true, format, args);
    va_end(args);
}

}  // namespace qvtr
