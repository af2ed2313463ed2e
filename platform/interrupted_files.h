// The files an interrupt or terminate request finds half written, and what the request does with
// each before the process ends: a file whose first bytes are known to be whole records (a
// recording's passes) is cut to them and, when it is a temporary file, given its target's name; a
// temporary file without such bytes is removed; a file written in place keeps what it holds.
// The request's handler may read plain memory and call ftruncate, rename and unlink, nothing more:
// each entry is fixed memory with atomic states, descriptors and lengths.
#pragma once

#include <cstdint>
#include <string>

namespace vrl::platform {

// An entry of the list; -1 when none was free (the file is then not looked after).
// `temporaryPath` empty: a file written in place under its own name.
int ListInterruptedFile(int fd, const std::string& temporaryPath, const std::string& target);

// The file's first `bytes` are whole: a request cuts it there and keeps it (0 or less: keeps
// nothing of a temporary file).
void SetInterruptedFileWholeBytes(int entry, int64_t bytes);

// The owner takes the entry back before it closes, renames or removes the file itself. True when
// the file is its own again; false when a request already has it (the process is ending).
bool ClaimInterruptedFile(int entry);

// The owner closes the descriptor and renames the file, which is whole at the length last set: a
// request meanwhile only gives it its name. Undone by ClaimInterruptedFile or UnlistInterruptedFile.
bool MarkInterruptedFileClosing(int entry);

// Frees the entry (after ClaimInterruptedFile or MarkInterruptedFileClosing).
void UnlistInterruptedFile(int entry);

// Installs the handlers for SIGINT, SIGTERM and SIGHUP once; a request the process was started to
// ignore stays ignored.
void HandleInterruptsOfFiles();

}  // namespace vrl::platform
