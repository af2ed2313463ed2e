// The files that a signal ending the process finds half written, and what that end does with each:
// a file whose first bytes are known to be whole records (a recording's passes) is cut to them and,
// when it is a temporary file, given its target's name; a temporary file without such bytes is
// removed; a file written in place keeps what it holds, cut to its whole records once its first byte
// went out. The end runs in normal context, on the thread that takes the signals
// (EndInterruptedFiles). Every operation of a file's owner holds the file's entry
// (InterruptedFileHold), so the end never cuts or renames a file while a write is under way, and
// once the end has a file, its owner does nothing more with it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vrl::platform {

// An entry of the list; -1 when none was free or the process is ending (the file is then not
// looked after). `temporaryPath` empty: a file written in place under its own name.
int ListInterruptedFile(int fd, const std::string& temporaryPath, const std::string& target);

// Makes a temporary file with `create` (its descriptor, or -1) and lists it in one step, so that the
// end finds it listed or finds none made. -1 when `create` failed, or when the process is ending
// or no entry was free (then `remove` is called with the descriptor, which it closes and removes).
int CreateListedFile(const std::function<int()>& create, const std::function<void(int fd)>& remove,
                     const std::string& temporaryPath, const std::string& target, int* fd);

// The file's first `bytes` are whole: the end cuts it there and keeps it (0 or less: keeps nothing
// of a temporary file; 0 cuts a file written in place to nothing, less leaves it as it is).
void SetInterruptedFileWholeBytes(int entry, int64_t bytes);

// Holds a listed file for one act of its owner (a write, a cut, the close and rename, the removal):
// the end waits for it. An entry of -1 (a file nobody looks after) is always the owner's.
class InterruptedFileHold {
public:
    explicit InterruptedFileHold(int entry);
    ~InterruptedFileHold();
    InterruptedFileHold(const InterruptedFileHold&) = delete;
    InterruptedFileHold& operator=(const InterruptedFileHold&) = delete;

    // False once the end has the file: the process is ending, and the file is the end's.
    bool Owned() const { return owned_; }
    // The owner closes the descriptor of a file whose first `wholeBytes` are its whole data: the
    // end then only gives it its name.
    void MarkClosed(int64_t wholeBytes);
    // The file's first `bytes` are whole, said within the act (SetInterruptedFileWholeBytes takes
    // the entry itself).
    void SetWholeBytes(int64_t bytes);
    // The owner has renamed or removed the file, or keeps it where it is: the end leaves it alone.
    void Unlist();

private:
    int entry_;
    bool owned_;
};

// A file that the end kept under its temporary name, as its target's name could not be taken.
struct FileKeptAside {
    std::string target;
    std::string keptAs;
};

// The end of the process: from here no file is listed, and every listed file is kept or removed
// as the top of this file says, each once its owner's act under way is done. Answers the files
// whose data stays under their temporary names.
std::vector<FileKeptAside> EndInterruptedFiles();

}  // namespace vrl::platform
