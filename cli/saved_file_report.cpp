#include "cli/saved_file_report.h"

#include "cli/console_output.h"
#include "cli/output_file.h"

namespace qvtr {

void PrintSavedFile(const OutputFile& file, const char* savedLabel, int indentLevel) {
    PrintSavedAside(file, indentLevel);
    ConsolePrintLine(indentLevel, "%s: %s", savedLabel, file.SavedName().c_str());
}

bool SaveAndReport(OutputFile& file, bool written, const char* savedLabel, int indentLevel) {
    // A file that could not be written whole is not saved at all: the name keeps what it held.
    if (!(written && file.Save())) {
        PrintWriteFailure(file, indentLevel);
        return false;
    }
    PrintSavedFile(file, savedLabel, indentLevel);
    return true;
}

}  // namespace qvtr
