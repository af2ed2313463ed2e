// Line editing and a command history for a program read from a terminal: the arrows walk the
// line and the history, with the usual Emacs-style keys (Ctrl-A, Ctrl-E, Ctrl-K, Ctrl-U, ...), and
// the editor draws the prompt itself so that it can redraw the line. The line is read in the
// character set of the program's locale (LC_CTYPE, set from the environment before the editor
// opens), and it reaches the program as the bytes typed: a byte that is no character there is kept
// as it came (the editor shows it as an escape), never dropped.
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
    // from a pipe or a file, output into a file), or when the terminal can not be edited. It takes
    // no signals: the program's own thread takes them, and puts the terminal back (RestoreTerminal).
    static std::unique_ptr<LineEditor> OpenOnStandardStreams(PromptSource prompt);

    ~LineEditor();  // gives the terminal its own settings back
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    enum class Read {
        kLine,     // a line, as typed
        kGarbled,  // a line of which the editor could not give back every character: never run it
        kEnd,      // the end of the input (Ctrl-D on an empty line, the terminal gone)
    };
    // Shows the prompt and reads one line, without its line end.
    Read ReadLine(std::string& line);

    // Keeps a line for the up arrow; an empty line or a repeat of the last one is not kept.
    void AddToHistory(const std::string& line);

    // From any thread, while an editor is open: gives the terminal the settings it had before the
    // editor opened (the program ends while a line is read).
    static void RestoreTerminal();

private:
    struct State;
    explicit LineEditor(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vrl::platform
