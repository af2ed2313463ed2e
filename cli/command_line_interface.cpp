#include "cli/command_line_interface.h"

#include <memory>

#include "cli/console_output.h"
#include "dal/core/log/log.h"
#include "platform/terminal/line_editor.h"

namespace qvtr {
namespace {

using LineRefusal = CommandLineInterface::LineRefusal;

// Reads up to the next line feed or the end of input. Characters past the limit are read and
// dropped, so a long line costs no memory. False when the input had nothing left.
bool ReadLine(std::istream& input, std::string& line, LineRefusal& refusal) {
    line.clear();
    refusal = LineRefusal::kNone;
    std::streambuf* buffer = input.rdbuf();
    if (buffer == nullptr) return false;
    bool any = false;
    for (;;) {
        int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) return any;
        any = true;
        if (c == '\n') return true;
        if (line.size() < kCommandLineMax)
            line.push_back(static_cast<char>(c));
        else
            refusal = LineRefusal::kTooLong;
    }
}

}  // namespace

CommandLineInterface::CommandLineInterface() { LogMessage(LOG_INFO, "creating CommandLineInterface..."); }

CommandLineInterface::~CommandLineInterface() = default;

void CommandLineInterface::SetPrompt(std::string text) {
    std::lock_guard<std::mutex> guard(lock_);
    prompt_ = std::move(text);
}

void CommandLineInterface::SetPromptSuffix(std::string suffix) {
    std::lock_guard<std::mutex> guard(lock_);
    suffix_ = std::move(suffix);
}

std::string CommandLineInterface::GetPrompt() const {
    std::lock_guard<std::mutex> guard(lock_);
    return prompt_ + suffix_ + " ";
}

void CommandLineInterface::PrintPrompt() const {
    // Read under the output's lock: a prompt never shows a suffix that a block of the acquisition
    // task changed before the prompt came out.
    ConsoleOutputBlock block;
    ConsolePrint("%s", GetPrompt().c_str());
}

void CommandLineInterface::SetLineCallback(LineCallback callback) { callback_ = std::move(callback); }

void CommandLineInterface::Run(std::istream& input) {
    RunLoop([&](std::string& line, LineRefusal& refusal) { return ReadLine(input, line, refusal); }, false);
}

bool CommandLineInterface::RunWithLineEditor() {
    std::unique_ptr<vrl::platform::LineEditor> editor =
        vrl::platform::LineEditor::OpenOnStandardStreams([this] { return GetPrompt(); });
    if (!editor) return false;
    RunLoop(
        [&](std::string& line, LineRefusal& refusal) {
            const vrl::platform::LineEditor::Read read = editor->ReadLine(line);
            if (read == vrl::platform::LineEditor::Read::kEnd) return false;
            // The same limit as a line read from a pipe; the history keeps it for mending.
            editor->AddToHistory(line);
            refusal = read == vrl::platform::LineEditor::Read::kGarbled ? LineRefusal::kGarbled
                      : line.size() > kCommandLineMax                   ? LineRefusal::kTooLong
                                                                        : LineRefusal::kNone;
            if (refusal != LineRefusal::kNone) line.clear();
            return true;
        },
        true);
    return true;
}

void CommandLineInterface::RunLoop(const std::function<bool(std::string& line, LineRefusal& refusal)>& read,
                                   bool readerShowsPrompt) {
    std::string line;
    LineRefusal refusal = LineRefusal::kNone;
    for (;;) {
        if (!readerShowsPrompt) PrintPrompt();
        if (!read(line, refusal)) {
            ConsolePrint("\n");  // end the prompt's line before the program ends
            return;
        }
        if (refusal == LineRefusal::kTooLong) {
            ConsolePrintError("The command line is longer than %zu characters; nothing was run", kCommandLineMax);
            continue;
        }
        if (refusal == LineRefusal::kGarbled) {
            ConsolePrintError("The command line holds characters that could not be read as typed; nothing was run");
            continue;
        }
        if (callback_ && callback_(line) == 1) return;
    }
}

}  // namespace qvtr
