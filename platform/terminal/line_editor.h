// Line editing and a command history for a program read from a terminal: the arrows walk the
// line and the history, with the usual Emacs-style keys (Ctrl-A, Ctrl-E, Ctrl-K, Ctrl-U, ...), and
// the editor draws the prompt itself so that it can redraw the line.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vrl::platform {

class LineEditor {
public:
    // The prompt's text, asked for each time the editor draws it.
    using PromptSource = std::function<std::string()>;

    // An editor over standard input and output when both are terminals; nullptr otherwise (input
    // from a pipe or a file, output into a file), or when the terminal can not be edited.
    static std::unique_ptr<LineEditor> OpenOnStandardStreams(PromptSource prompt);

    ~LineEditor();  // gives the terminal its own settings back
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // Shows the prompt and reads one line, without its line end. False at the end of the input
    // (Ctrl-D on an empty line, the terminal gone).
    bool ReadLine(std::string& line);

    // Keeps a line for the up arrow; an empty line or a repeat of the last one is not kept.
    void AddToHistory(const std::string& line);

private:
    struct State;
    explicit LineEditor(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vrl::platform
