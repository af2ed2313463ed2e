// The console front end: the prompt and the read-execute loop over standard input.
#pragma once

#include <functional>
#include <istream>
#include <mutex>
#include <string>

namespace qvtr {

// Longest command line that runs; a longer one is refused whole.
inline constexpr size_t kCommandLineMax = 299;

class CommandLineInterface {
public:
    // Gets one whole line without its line end; answers 1 to end the loop.
    using LineCallback = std::function<int(const std::string& line)>;
    // Why a line that was read does not run.
    enum class LineRefusal { kNone, kTooLong, kGarbled };

    CommandLineInterface();
    virtual ~CommandLineInterface();
    CommandLineInterface(const CommandLineInterface&) = delete;
    CommandLineInterface& operator=(const CommandLineInterface&) = delete;

    void SetPrompt(std::string text);
    // "~" while a continuous acquisition runs; any thread may set it and print the prompt.
    void SetPromptSuffix(std::string suffix);
    std::string GetPrompt() const;  // text, suffix and a blank
    void PrintPrompt() const;

    void SetLineCallback(LineCallback callback);

    // Prints the prompt, reads and hands over lines until the callback answers 1 or the input
    // ends. A line longer than kCommandLineMax characters is refused with an error line.
    void Run(std::istream& input);
    // As Run, on a terminal: the lines are read with line editing and a history of the lines
    // typed, and the editor draws the prompt. A line reaches the callback as typed; one that the
    // editor could not give back whole is refused with an error line. False at once, with nothing
    // read, when standard input or output is no terminal.
    bool RunWithLineEditor();

private:
    // The loop of both forms: read answers false at the end of the input.
    void RunLoop(const std::function<bool(std::string& line, LineRefusal& refusal)>& read, bool readerShowsPrompt);

    mutable std::mutex lock_;  // prompt text and suffix
    std::string prompt_ = ">";
    std::string suffix_;
    LineCallback callback_;
};

}  // namespace qvtr
