#include "platform/terminal/line_editor.h"

#include <histedit.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <mutex>

namespace vrl::platform {
namespace {

constexpr int kHistoryLines = 500;

// A byte that is no character of the locale is carried through the editor as a character of its
// own in this range, where no decoded character lies (lone low surrogates), and given back as the
// byte: the line reaches the program as typed.
constexpr wchar_t kRawByteBase = 0xDC00;
constexpr wchar_t kRawByteFirst = 0xDC80;
constexpr wchar_t kRawByteLast = 0xDCFF;

// The settings the terminal had before an editor opened, for a thread that ends the program.
struct SavedTerminal {
    std::mutex lock;
    bool saved = false;
    termios settings{};
};

SavedTerminal& TheSavedTerminal() {
    static auto* saved = new SavedTerminal();  // never destroyed: an end may come as main returns
    return *saved;
}

// The bytes as typed, from the characters the editor holds; false when one can not be given back.
bool EncodeAsTyped(const wchar_t* text, size_t count, std::string& bytes) {
    bytes.clear();
    std::mbstate_t shift{};
    char buffer[MB_LEN_MAX];
    bool whole = true;
    for (size_t i = 0; i < count; ++i) {
        const wchar_t c = text[i];
        if (c >= kRawByteFirst && c <= kRawByteLast) {
            bytes.push_back(static_cast<char>(c - kRawByteBase));
            continue;
        }
        const size_t n = std::wcrtomb(buffer, c, &shift);
        if (n == static_cast<size_t>(-1)) {
            whole = false;
            shift = std::mbstate_t{};
            continue;
        }
        bytes.append(buffer, n);
    }
    return whole;
}

// The editor's characters for bytes, as the reader makes them.
std::wstring DecodeAsTyped(const std::string& bytes) {
    std::wstring text;
    std::mbstate_t shift{};
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        wchar_t c = 0;
        const size_t n = std::mbrtowc(&c, bytes.data() + i, 1, &shift);
        if (n == static_cast<size_t>(-2)) continue;
        if (n == static_cast<size_t>(-1)) {
            // The first byte of the sequence is raw; the rest is read again.
            text.push_back(static_cast<wchar_t>(kRawByteBase + static_cast<unsigned char>(bytes[start])));
            shift = std::mbstate_t{};
            i = start;
            start = i + 1;
            continue;
        }
        text.push_back(c);
        start = i + 1;
    }
    for (size_t i = start; i < bytes.size(); ++i)
        text.push_back(static_cast<wchar_t>(kRawByteBase + static_cast<unsigned char>(bytes[i])));
    return text;
}

// A Ctrl-D typed while the last command ran met the terminal's own settings, which keep it as an
// end-of-file mark; the editor's settings would turn that mark into a NUL byte. A mark with no
// line before it is taken here: the input ends, as Ctrl-D at the prompt ends it.
bool EndOfInputTypedAhead() {
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) != 0 || (mode.c_lflag & ICANON) == 0) return false;
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    if (poll(&ready, 1, 0) != 1) return false;
    // Readable with no byte to read: the next thing typed is the mark (or the terminal is gone).
    int pending = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &pending) != 0 || pending != 0) return false;
    char byte = 0;
    return ::read(STDIN_FILENO, &byte, 1) <= 0;
}

}  // namespace

struct LineEditor::State {
    EditLine* editor = nullptr;
    HistoryW* history = nullptr;
    HistEventW event{};
    PromptSource prompt;
    std::string promptText;  // what the editor draws, kept until it asks again
    std::string pending;     // bytes read but not yet made characters

    ~State() {
        if (editor != nullptr) el_end(editor);
        if (history != nullptr) history_wend(history);
    }

    static State* Of(EditLine* editor) {
        void* data = nullptr;
        if (el_get(editor, EL_CLIENTDATA, &data) != 0) return nullptr;
        return static_cast<State*>(data);
    }

    static char* Prompt(EditLine* editor) {
        static char kEmpty[] = "";
        State* state = Of(editor);
        if (state == nullptr) return kEmpty;
        state->promptText = state->prompt ? state->prompt() : std::string();
        return state->promptText.data();
    }

    // The next byte typed: 1, 0 at the end of the input, -1 on a failed read.
    int NextByte(char& byte) {
        if (!pending.empty()) {
            byte = pending.front();
            pending.erase(0, 1);
            return 1;
        }
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
            if (n < 0 && errno == EINTR) continue;
            return n > 0 ? 1 : static_cast<int>(n);
        }
    }

    // The editor's reader: one character of the locale, or a byte that is none as itself. The
    // editor's own reader drops such bytes, and the line would run without them.
    static int ReadCharacter(EditLine* editor, wchar_t* out) {
        State* state = Of(editor);
        if (state == nullptr) return -1;
        std::string bytes;
        std::mbstate_t shift{};
        for (;;) {
            char byte = 0;
            const int got = state->NextByte(byte);
            if (got <= 0) {
                if (bytes.empty()) return got;
                // The input ended inside a sequence: its first byte goes on as itself.
                *out = static_cast<wchar_t>(kRawByteBase + static_cast<unsigned char>(bytes[0]));
                state->pending = bytes.substr(1);
                return 1;
            }
            bytes.push_back(byte);
            wchar_t c = 0;
            const size_t n = std::mbrtowc(&c, &byte, 1, &shift);
            if (n == static_cast<size_t>(-2)) continue;
            if (n == static_cast<size_t>(-1)) {
                *out = static_cast<wchar_t>(kRawByteBase + static_cast<unsigned char>(bytes[0]));
                state->pending = bytes.substr(1) + state->pending;
                return 1;
            }
            *out = c;
            return 1;
        }
    }
};

LineEditor::LineEditor(std::unique_ptr<State> state) : state_(std::move(state)) {}

LineEditor::~LineEditor() {
    {
        SavedTerminal& saved = TheSavedTerminal();
        std::lock_guard<std::mutex> guard(saved.lock);
        saved.saved = false;
    }
    state_.reset();
}

std::unique_ptr<LineEditor> LineEditor::OpenOnStandardStreams(PromptSource prompt) {
    if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) return nullptr;
    auto state = std::make_unique<State>();
    state->prompt = std::move(prompt);
    state->history = history_winit();
    if (state->history == nullptr) return nullptr;
    history_w(state->history, &state->event, H_SETSIZE, kHistoryLines);
    history_w(state->history, &state->event, H_SETUNIQUE, 1);
    {
        SavedTerminal& saved = TheSavedTerminal();
        std::lock_guard<std::mutex> guard(saved.lock);
        saved.saved = tcgetattr(STDIN_FILENO, &saved.settings) == 0;
    }
    // No EL_SIGNAL: the editor's handlers would put back handlers of their own and send the signal
    // on to the whole process group; the program's own thread takes the signals instead.
    state->editor = el_init("vrl_cli", stdin, stdout, stderr);
    if (state->editor == nullptr) return nullptr;
    el_set(state->editor, EL_CLIENTDATA, state.get());
    el_set(state->editor, EL_PROMPT, &State::Prompt);
    el_set(state->editor, EL_EDITOR, "emacs");
    el_wset(state->editor, EL_HIST, history_w, state->history);
    el_set(state->editor, EL_GETCFN, &State::ReadCharacter);
    return std::unique_ptr<LineEditor>(new LineEditor(std::move(state)));
}

LineEditor::Read LineEditor::ReadLine(std::string& line) {
    line.clear();
    if (EndOfInputTypedAhead()) return Read::kEnd;
    for (;;) {
        // The editor draws the prompt first and only then gives the terminal its own settings: a
        // key typed right after the prompt met the terminal's line discipline, which keeps Ctrl-D
        // as an end-of-file mark that the editor then reads as a NUL byte, and the end of the input
        // was lost. So the terminal gets the editor's settings before the prompt is drawn.
        el_set(state_->editor, EL_PREP_TERM, 1);
        int count = 0;
        errno = 0;
        const wchar_t* text = el_wgets(state_->editor, &count);
        if (text == nullptr || count <= 0) {
            if (count < 0 && errno == EINTR) continue;
            return Read::kEnd;
        }
        const bool whole = EncodeAsTyped(text, static_cast<size_t>(count), line);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        return whole ? Read::kLine : Read::kGarbled;
    }
}

void LineEditor::AddToHistory(const std::string& line) {
    if (line.find_first_not_of(" \t") == std::string::npos) return;
    const std::wstring text = DecodeAsTyped(line);
    history_w(state_->history, &state_->event, H_ENTER, text.c_str());
}

void LineEditor::RestoreTerminal() {
    SavedTerminal& saved = TheSavedTerminal();
    std::lock_guard<std::mutex> guard(saved.lock);
    if (saved.saved) tcsetattr(STDIN_FILENO, TCSANOW, &saved.settings);
}

}  // namespace vrl::platform
