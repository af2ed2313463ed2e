/*
 * Simulates one board that is either in its application or in its bootloader, with a firmware
 * handler and a generic SPI handler chosen by settings_.mode. Every public method takes lock_, and
 * most first call ApplyDueState, which completes a scheduled switch to pendingState_ once
 * pendingAt_ has come. A switch therefore takes effect when the board is next asked. While one is
 * pending, the board answers as neither application nor bootloader. Execute turns host commands
 * into new BoardSettings that Apply hands to the handler, and Poll takes data from the active
 * handler and adds metadata.
 */
#include "sim/board.h"

#include <algorithm>
#include <thread>

#include "dal/core/log/log.h"
#include "sim/spi_devices.h"

namespace qvtr::sim {

// Both handlers must exist before Reboot, which aborts both and activates the start mode's
// handler, even when the board starts in its bootloader.
Board::Board(BoardSpec boardSpec, PartInfo part, BoardOptions options)
    : spec_(std::move(boardSpec)), part_(std::move(part)), options_(options) {
    firmware_ = std::make_unique<FirmwareModeHandler>(part_, spec_.signal, options_.fast);
    spi_ = std::make_unique<GenericSpiHandler>(MakeSpiDevice(part_, spec_.signal));
    state_ = spec_.startInBootloader ? State::kBootloader : State::kApplication;
    Reboot();
}

void Board::SetDataPort(uint16_t port) {
    std::lock_guard<std::mutex> guard(lock_);
    dataPort_ = port;
}

uint16_t Board::DataPort() const {
    std::lock_guard<std::mutex> guard(lock_);
    return dataPort_;
}

// A negative startMode picks firmware acquisition for family 0 and generic SPI otherwise. A
// rateCode of 0 means the part's top rate.
BoardSettings Board::DefaultSettings() const {
    BoardSettings s;
    s.mode = spec_.startMode >= 0 ? static_cast<uint8_t>(spec_.startMode)
                                  : (part_.familyId == 0 ? kModeFwAcqSpi : kModeGenericSpi);
    s.rateCode = spec_.rateCode != 0 ? spec_.rateCode : part_.topRateCode;
    s.waveform = spec_.waveform;
    s.slot = spec_.slot;
    return s;
}

// Both handlers are aborted before the settings reset, so no transfer survives from the old
// settings. Transfer mode, data length and a pending MCU drop go back to their defaults. The
// caller holds lock_.
void Board::Reboot() {
    firmware_->Abort();
    spi_->Abort();
    settings_ = DefaultSettings();
    transferMode_ = 'r';
    dataLength_ = kDefaultDataLength;
    mcuDropPending_ = false;
    if (ModeHandler* h = HandlerFor(settings_.mode)) h->Activate(settings_);
}

// MCU-sim and firmware acquisition share one handler, and generic SPI and temporary share the
// other. Any other mode has none, and callers then do nothing.
ModeHandler* Board::HandlerFor(uint8_t mode) {
    switch (mode) {
        case kModeMcuSim:
        case kModeFwAcqSpi: return firmware_.get();
        case kModeGenericSpi:
        case kModeTemporary: return spi_.get();
        default: return nullptr;
    }
}

// The old handler is aborted only when the handler changes, and the new one is activated when the
// handler or any setting changes. For example, generic SPI to temporary keeps the SPI handler, so
// nothing is aborted, but Activate runs because the mode differs. Applying equal settings does
// nothing.
void Board::Apply(const BoardSettings& next) {
    const BoardSettings old = settings_;
    settings_ = next;
    ModeHandler* before = HandlerFor(old.mode);
    ModeHandler* after = HandlerFor(next.mode);
    if (before != nullptr && before != after) before->Abort();
    if (after != nullptr && (before != after || !(old == next))) after->Activate(next);
}

// The caller holds lock_. Arriving in the application reboots to default settings, and arriving in
// the bootloader leaves the settings as they were.
void Board::ApplyDueState(Clock::time_point now) {
    if (!pendingState_ || now < pendingAt_) return;
    state_ = *pendingState_;
    pendingState_.reset();
    if (state_ == State::kApplication) Reboot();
    LogMessage(LOG_INFO, "board %d: now in its %s", spec_.id,
               state_ == State::kApplication ? "application" : "bootloader");
}

bool Board::InApplication(Clock::time_point now) {
    std::lock_guard<std::mutex> guard(lock_);
    ApplyDueState(now);
    return state_ == State::kApplication && !pendingState_;
}

uint64_t Board::Epoch(Clock::time_point now) {
    std::lock_guard<std::mutex> guard(lock_);
    ApplyDueState(now);
    return epoch_;
}

// This is accepted only from a settled application. epoch_ rises by one on each accepted switch to
// the bootloader, here and on a reset-to-DFU command. The handlers stop at once, while the board
// stays rebooting until pendingAt_.
bool Board::StartBootloader(Clock::time_point now) {
    std::lock_guard<std::mutex> guard(lock_);
    ApplyDueState(now);
    if (state_ != State::kApplication || pendingState_) return false;
    pendingState_ = State::kBootloader;
    pendingAt_ = now + std::chrono::milliseconds(options_.rebootDelayMs);
    ++epoch_;
    firmware_->Abort();
    spi_->Abort();
    return true;
}

// This is accepted only from a settled bootloader. The reboot to default settings happens later in
// ApplyDueState, and epoch_ is left alone.
bool Board::FinishUpload(Clock::time_point now) {
    std::lock_guard<std::mutex> guard(lock_);
    ApplyDueState(now);
    if (state_ != State::kBootloader || pendingState_) return false;
    pendingState_ = State::kApplication;
    pendingAt_ = now + std::chrono::milliseconds(options_.rebootDelayMs);
    return true;
}

std::optional<BoardListing> Board::AsBoard(Clock::time_point now) {
    std::lock_guard<std::mutex> guard(lock_);
    ApplyDueState(now);
    if (state_ != State::kApplication || pendingState_) return std::nullopt;
    BoardListing b;
    b.id = spec_.id;
    b.port = dataPort_;
    b.boardType = spec_.boardType;
    b.capabilities = spec_.capabilities;
    b.description = spec_.description;
    b.path = spec_.path;
    b.fwVersion = spec_.fwVersion;
    b.serial = spec_.serial;
    return b;
}

std::optional<BootloaderListing> Board::AsBootloader(Clock::time_point now) {
    std::lock_guard<std::mutex> guard(lock_);
    ApplyDueState(now);
    if (state_ != State::kBootloader || pendingState_) return std::nullopt;
    BootloaderListing b;
    b.boardType = spec_.boardType;
    b.description = spec_.description;
    b.path = spec_.bootloaderPath;
    b.version = spec_.bootloaderVersion;
    b.serial = spec_.serial;
    return b;
}

void Board::SetTransferMode(char letter) {
    std::lock_guard<std::mutex> guard(lock_);
    transferMode_ = letter;
}

bool Board::SetDataLength(uint32_t bytes) {
    if (bytes == 0 || bytes > kMaxDataLength) return false;
    std::lock_guard<std::mutex> guard(lock_);
    dataLength_ = bytes;
    return true;
}

ServiceMetadata Board::BaseMetadata() {
    ServiceMetadata m;
    m.boardType = spec_.boardType;
    m.boardCapabilities = spec_.capabilities;
    m.activeModule = settings_.mode;
    m.activeSlot = settings_.slot;
    m.serviceDroppedBytes = droppedBytes_;
    m.serviceVersion = options_.serviceVersion;
    if (ModeHandler* h = HandlerFor(settings_.mode)) h->Describe(settings_, m);
    return m;
}

ServiceMetadata Board::Metadata() {
    std::lock_guard<std::mutex> guard(lock_);
    return BaseMetadata();
}

// If the handler has no data ready but names a retryAt, Poll sleeps until then without the lock
// and asks again. The loop checks the state again after relocking, because a reboot may have come
// meanwhile. The reply stays empty when the board is not settled in its application or the mode
// has no handler.
Board::DataReply Board::Poll(Clock::time_point now) {
    std::unique_lock<std::mutex> guard(lock_);
    DataReply reply;
    for (;;) {
        ApplyDueState(now);
        if (state_ != State::kApplication || pendingState_) return reply;
        ModeHandler* h = HandlerFor(settings_.mode);
        if (h == nullptr) return reply;
        reply.data = h->Poll(dataLength_, now);
        if (reply.data.ready || !reply.data.retryAt) break;
        // The data is on its way (a transfer still clocks): wait for it without the lock.
        const Clock::time_point at = *reply.data.retryAt;
        guard.unlock();
        std::this_thread::sleep_until(at);
        now = std::max(at, Clock::now());
        guard.lock();
    }
    // Bytes the handler reports as dropped are counted even when no packet is ready.
    droppedBytes_ += static_cast<uint32_t>(reply.data.droppedBytes);
    if (!reply.data.ready) return reply;
    reply.metadata = BaseMetadata();
    reply.metadata.packetLength = static_cast<uint32_t>(reply.data.Length());
    reply.metadata.packetType = 1;
    // A pending MCU drop marks only the next packet that goes out.
    if (mcuDropPending_) {
        reply.metadata.mcuDropped = 1;
        mcuDropPending_ = false;
    }
    return reply;
}

// A board that is not settled in its application asks for the connection to be closed. Each
// rejected command returns before ack is set. The current handler is advanced to now before any
// setting changes.
Board::CommandResult Board::Execute(char letter, const CommandHeader& h, std::span<const uint8_t> payload,
                                    Clock::time_point now) {
    std::lock_guard<std::mutex> guard(lock_);
    ApplyDueState(now);
    CommandResult result;
    if (state_ != State::kApplication || pendingState_) {
        result.closeConnection = true;
        return result;
    }
    if (ModeHandler* current = HandlerFor(settings_.mode)) current->Advance(now);
    const uint8_t t = h.target;
    const bool bareControl = h.commandClass == kClassControl && h.subCommand == 0;
    // A 'W' command is accepted only when it targets the temporary mode.
    if (letter == 'W' && t != kModeTemporary) return result;

    BoardSettings next = settings_;
    if (t == kModeTemporary) {
        if (!bareControl) return result;
        next.mode = kModeTemporary;
        // The host enters the temporary mode to stop what the board is doing, also when the
        // board is in that mode already: a transfer still clocking ends here.
        spi_->Abort();
        Apply(next);
    } else if (t == kTargetReset || t == kTargetResetDfu) {
        if (!bareControl) return result;
        if (t == kTargetReset) {
            Reboot();
        } else {
            pendingState_ = State::kBootloader;
            pendingAt_ = now + std::chrono::milliseconds(options_.rebootDelayMs);
            ++epoch_;
            firmware_->Abort();
            spi_->Abort();
            result.closeConnection = true;
        }
    } else if (bareControl && (t == kModeMcuSim || t == kModeGenericSpi || t == kModeFwAcqSpi)) {
        next.mode = t;
        Apply(next);
    } else if (t == kModeMcuSim || t == kModeFwAcqSpi) {
        // The handler edits next, and false rejects the command with the settings unchanged.
        if (!firmware_->Execute(h, payload, next)) return result;
        Apply(next);
    } else if (t == kModeGenericSpi) {
        // The temporary mode goes on executing what is aimed at generic SPI mode.
        if (settings_.mode != kModeGenericSpi && settings_.mode != kModeTemporary) return result;
        if (!spi_->Execute(h, payload, next)) return result;
        Apply(next);
    } else {
        return result;
    }
    result.ack = '0';
    return result;
}

// Only 'w' asks the handler, and this runs without ApplyDueState. A mode with no handler accepts.
bool Board::AcceptsWrite(char letter, Clock::time_point now) {
    if (letter != 'w') return true;
    std::lock_guard<std::mutex> guard(lock_);
    ModeHandler* h = HandlerFor(settings_.mode);
    return h == nullptr || h->AcceptsWrite(now);
}

// The SPI handler is advanced to now so inspect sees it current. inspect runs under lock_, so it
// must not call back into this Board.
void Board::InspectSpi(const std::function<void(GenericSpiHandler&)>& inspect) {
    std::lock_guard<std::mutex> guard(lock_);
    spi_->Advance(Clock::now());
    inspect(*spi_);
}

void Board::InjectDrop(uint32_t bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    droppedBytes_ += bytes;
    if (ModeHandler* h = HandlerFor(settings_.mode)) h->Lose(bytes);
}

// With bytes 0 the next packet is only marked, and the handler loses nothing.
void Board::InjectMcuDrop(uint32_t bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    mcuDropPending_ = true;
    if (bytes != 0) {
        if (ModeHandler* h = HandlerFor(settings_.mode)) h->Lose(bytes);
    }
}

BoardSettings Board::Settings() {
    std::lock_guard<std::mutex> guard(lock_);
    return settings_;
}

uint32_t Board::DataLength() {
    std::lock_guard<std::mutex> guard(lock_);
    return dataLength_;
}

uint64_t Board::NextSampleIndex() {
    std::lock_guard<std::mutex> guard(lock_);
    ModeHandler* h = HandlerFor(settings_.mode);
    return h != nullptr ? h->NextSampleIndex() : 0;
}

uint32_t Board::DroppedBytes() {
    std::lock_guard<std::mutex> guard(lock_);
    return droppedBytes_;
}

std::string Board::StatusText(Clock::time_point now) {
    std::lock_guard<std::mutex> guard(lock_);
    ApplyDueState(now);
    // The board shows "rebooting" while a switch is pending. The rate comes from the handler's
    // Describe through BaseMetadata.
    const char* state = pendingState_ ? "rebooting" : (state_ == State::kApplication ? "application" : "bootloader");
    ModeHandler* h = HandlerFor(settings_.mode);
    ServiceMetadata m = BaseMetadata();
    return "id=" + std::to_string(spec_.id) + " state=" + state + " port=" + std::to_string(dataPort_) +
           " mode=" + std::to_string(settings_.mode) + " code=" + std::to_string(settings_.rateCode) +
           " rate=" + std::to_string(m.sampleRate) + " slot=" + std::to_string(settings_.slot) +
           " waveform=" + std::to_string(settings_.waveform) + " transfer=" + std::string(1, transferMode_) +
           " datalen=" + std::to_string(dataLength_) +
           " next=" + std::to_string(h != nullptr ? h->NextSampleIndex() : 0) +
           " dropped=" + std::to_string(droppedBytes_) + " part=" + part_.partNo;
}

}  // namespace qvtr::sim
