#include "cli/console_signal_end.h"

#include <mutex>
#include <vector>

#include "cli/console_output.h"
#include "platform/interrupted_files.h"
#include "platform/terminal/line_editor.h"

namespace qvtr {
namespace {

struct RecordingStop {
    std::mutex lock;  // held while the stop runs
    std::function<void()> stop;
};

RecordingStop& TheRecordingStop() {
    static auto* stop = new RecordingStop();  // never destroyed: an end may come as main returns
    return *stop;
}

}  // namespace

void SetRecordingStopForSignal(std::function<void()> stop) {
    RecordingStop& recording = TheRecordingStop();
    std::lock_guard<std::mutex> guard(recording.lock);
    recording.stop = std::move(stop);
}

void EndConsoleForSignal() {
    {
        RecordingStop& recording = TheRecordingStop();
        std::lock_guard<std::mutex> guard(recording.lock);
        if (recording.stop) recording.stop();
    }
    // From here nothing more is written to a file, and every file is whole under its name.
    const std::vector<vrl::platform::FileKeptAside> keptAside = vrl::platform::EndInterruptedFiles();
    for (const vrl::platform::FileKeptAside& file : keptAside) {
        ConsolePrintLine(1, "Warning: The file could not take the name '%s'; it keeps its temporary name.",
                         file.target.c_str());
        ConsolePrintLine(1, "The data written is kept in file: %s", file.keptAs.c_str());
    }
    vrl::platform::LineEditor::RestoreTerminal();
}

}  // namespace qvtr
