// The end of every command that writes a file: the user is told where the data is, or why it is
// not anywhere.
#pragma once

namespace qvtr {

class OutputFile;

// A saved file: the warning of a file kept under its temporary name, then "<savedLabel>: <name>"
// with the name that holds the data.
void PrintSavedFile(const OutputFile& file, const char* savedLabel, int indentLevel);

// Saves a command's file once all of it is written (`written`: every write reached it) and prints
// PrintSavedFile's lines, or the failure's (PrintWriteFailure). True when the data was saved.
bool SaveAndReport(OutputFile& file, bool written, const char* savedLabel, int indentLevel);

}  // namespace qvtr
