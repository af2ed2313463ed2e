// One simulated board behind the service: its listing, its state (application or bootloader),
// its settings and the mode handlers that answer the data protocol. Every operation takes the
// board's lock, so several connections may share one board.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "sim/board_settings.h"
#include "sim/board_spec.h"
#include "sim/command_header.h"
#include "sim/device_list_json.h"
#include "sim/firmware_mode_handler.h"
#include "sim/generic_spi_handler.h"
#include "sim/mode_handler.h"
#include "sim/part_info.h"
#include "sim/service_metadata.h"

namespace qvtr::sim {

struct BoardOptions {
    std::array<uint8_t, 3> serviceVersion{1, 6, 2};
    bool fast = false;            // data polls never wait for samples
    int32_t rebootDelayMs = 300;  // entering the bootloader, and back after an upload
};

class Board {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr uint32_t kDefaultDataLength = 1000;
    static constexpr uint32_t kMaxDataLength = 2097152;

    Board(BoardSpec boardSpec, PartInfo part, BoardOptions options);

    int32_t Id() const { return spec_.id; }
    const BoardSpec& Spec() const { return spec_; }
    const PartInfo& Part() const { return part_; }
    void SetDataPort(uint16_t port);
    uint16_t DataPort() const;

    // Application or bootloader; a pending reboot takes effect when its time has come.
    bool InApplication(Clock::time_point now);
    // Grows each time the board leaves its application: connections of an older epoch end.
    uint64_t Epoch(Clock::time_point now);
    // Asks the board into its bootloader; false when it is not running its application.
    bool StartBootloader(Clock::time_point now);
    // The upload is done: back to the application; false when it is not in its bootloader.
    bool FinishUpload(Clock::time_point now);

    std::optional<BoardListing> AsBoard(Clock::time_point now);
    std::optional<BootloaderListing> AsBootloader(Clock::time_point now);

    // Data protocol.
    void SetTransferMode(char letter);   // 'r' realtime or 'b' bulk
    bool SetDataLength(uint32_t bytes);  // false for 0 or more than kMaxDataLength
    ServiceMetadata Metadata();

    struct DataReply {
        ServiceMetadata metadata;  // packet length = data.Length()
        PollData data;             // data.ready false: nothing to send
    };
    DataReply Poll(Clock::time_point now);

    struct CommandResult {
        uint8_t ack = 'x';             // '0' done, 'x' refused
        bool closeConnection = false;  // the board left for its bootloader
    };
    // Whether the board takes the binary command that the letter 'w' announces: not while a
    // generic SPI transfer still clocks. 'W' (the temporary mode, which stops it) always goes.
    bool AcceptsWrite(char letter, Clock::time_point now);

    // A binary command that followed the letter 'w' or 'W'.
    CommandResult Execute(char letter, const CommandHeader& header, std::span<const uint8_t> payload,
                          Clock::time_point now);

    // Faults: bytes the service lost (the counter grows, the stream skips them), and a loss in
    // the MCU (the next data reply carries the flag).
    void InjectDrop(uint32_t bytes);
    void InjectMcuDrop(uint32_t bytes);

    // The generic SPI side under the board's lock, caught up to now (tests, status).
    void InspectSpi(const std::function<void(GenericSpiHandler&)>& inspect);

    BoardSettings Settings();
    uint32_t DataLength();
    uint64_t NextSampleIndex();
    uint32_t DroppedBytes();
    // One line of key=value pairs for the command channel.
    std::string StatusText(Clock::time_point now);

private:
    enum class State { kApplication, kBootloader };

    void ApplyDueState(Clock::time_point now);
    void Reboot();
    void Apply(const BoardSettings& next);
    ModeHandler* HandlerFor(uint8_t mode);
    ServiceMetadata BaseMetadata();
    BoardSettings DefaultSettings() const;

    const BoardSpec spec_;
    const PartInfo part_;
    const BoardOptions options_;

    mutable std::mutex lock_;
    uint16_t dataPort_ = 0;
    State state_ = State::kApplication;
    std::optional<State> pendingState_;
    Clock::time_point pendingAt_{};
    uint64_t epoch_ = 0;
    BoardSettings settings_;
    char transferMode_ = 'r';
    uint32_t dataLength_ = kDefaultDataLength;
    uint32_t droppedBytes_ = 0;
    bool mcuDropPending_ = false;
    std::unique_ptr<FirmwareModeHandler> firmware_;
    std::unique_ptr<GenericSpiHandler> spi_;
};

}  // namespace qvtr::sim
