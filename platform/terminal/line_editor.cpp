#include "platform/terminal/line_editor.h"

#include <histedit.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vrl::platform {
namespace {

constexpr int kHistoryLines = 500;

}  // namespace

struct LineEditor::State {
    EditLine* editor = nullptr;
    History* history = nullptr;
    HistEvent event{};
    PromptSource prompt;
    std::string promptText;  // what the editor draws, kept until it asks again

    ~State() {
        if (editor != nullptr) el_end(editor);
        if (history != nullptr) history_end(history);
    }

    static char* Prompt(EditLine* editor) {
        static char kEmpty[] = "";
        void* data = nullptr;
        if (el_get(editor, EL_CLIENTDATA, &data) != 0 || data == nullptr) return kEmpty;
        auto* state = static_cast<State*>(data);
        state->promptText = state->prompt ? state->prompt() : std::string();
        return state->promptText.data();
    }
};

LineEditor::LineEditor(std::unique_ptr<State> state) : state_(std::move(state)) {}

LineEditor::~LineEditor() = default;

std::unique_ptr<LineEditor> LineEditor::OpenOnStandardStreams(PromptSource prompt) {
    if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) return nullptr;
    auto state = std::make_unique<State>();
    state->prompt = std::move(prompt);
    state->history = history_init();
    if (state->history == nullptr) return nullptr;
    history(state->history, &state->event, H_SETSIZE, kHistoryLines);
    history(state->history, &state->event, H_SETUNIQUE, 1);
    state->editor = el_init("vrl_cli", stdin, stdout, stderr);
    if (state->editor == nullptr) return nullptr;
    el_set(state->editor, EL_CLIENTDATA, state.get());
    el_set(state->editor, EL_PROMPT, &State::Prompt);
    el_set(state->editor, EL_EDITOR, "emacs");
    el_set(state->editor, EL_HIST, history, state->history);
    // A signal that ends the program while a line is read first gives the terminal its own
    // settings back, then goes on to the program's handler.
    el_set(state->editor, EL_SIGNAL, 1);
    return std::unique_ptr<LineEditor>(new LineEditor(std::move(state)));
}

bool LineEditor::ReadLine(std::string& line) {
    line.clear();
    for (;;) {
        int count = 0;
        errno = 0;
        const char* text = el_gets(state_->editor, &count);
        if (text == nullptr || count <= 0) {
            // A signal the program goes on after (a child that ended) only interrupts the read.
            if (count < 0 && errno == EINTR) continue;
            return false;
        }
        line.assign(text, static_cast<size_t>(count));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        return true;
    }
}

void LineEditor::AddToHistory(const std::string& line) {
    if (line.find_first_not_of(" \t") == std::string::npos) return;
    history(state_->history, &state_->event, H_ENTER, line.c_str());
}

}  // namespace vrl::platform
