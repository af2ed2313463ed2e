// The board-service simulator in the test process on free loopback ports. The simulator's own
// types stay behind this header: it shares the library's namespace but not its definitions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvtr::test {

// A board's state as the simulator holds it.
struct SimBoardState {
    uint8_t mode = 0;  // BoardOpmode byte
    uint32_t rateCode = 0;
    uint8_t waveform = 0;
    uint8_t slot = 0;
    uint32_t dataLength = 0;  // bytes per data reply, as set with 'l'
    uint64_t nextSample = 0;  // index of the next sample a data poll takes
};

class SimBoards {
public:
    // Boards as "key=value,..." texts (none: the default board, id 1); `fast`: polls never wait.
    explicit SimBoards(const std::vector<std::string>& boards = {}, bool fast = false);
    ~SimBoards();

    bool Started() const;
    const std::string& Error() const;
    uint16_t ControlPort() const;
    SimBoardState State(int32_t id = 1);
    // A line of the simulator's command channel ("fault board 1 drop 64"); true for an "ok" reply.
    bool Command(const std::string& line);
    // The bytes the board sends for samples first .. first + count - 1 in its current settings.
    std::vector<uint8_t> ExpectedBytes(uint64_t first, size_t count, int32_t id = 1);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qvtr::test
