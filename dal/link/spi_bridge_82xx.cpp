/*
 * Drives the delta-sigma ADC over generic SPI: command bytes are packed from address and access
 * kind, one fixed 14-byte configuration transfer is clocked in four chip-select transactions, and
 * acquisitions replay a prebuilt five-byte-per-sample pattern. spi_acq resets the decoder state
 * and starts the transfer on the pump thread, and ProcessSpiAcquisitionReply, run for each 'p'
 * reply of that transfer, carries the decoder state across replies, turning the three result bytes
 * of each sample into little-endian samples and dropping the first samples after a start.
 */
#include "dal/link/spi_bridge_82xx.h"

#include <algorithm>

#include "dal/core/log/log.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/device_comm.h"
#include "dal/link/request_type.h"
#include "dal/link/transaction_status.h"

namespace qvtr {

namespace {

constexpr int32_t T(RequestType type) { return static_cast<int32_t>(type); }

// Metadata indexes of the byte counts of the two chip-select transactions of a reply; they must
// add up to one sample's five wire bytes.
constexpr size_t kMetaSampleLength0 = 16;
constexpr size_t kMetaSampleLength1 = 17;

}  // namespace

// The read pattern is filled here so that an acquisition never clocks out an all-zero pattern.
SPIBridge_82xx::SPIBridge_82xx(DeviceComm& comm, DeviceManager& catalogue) : SPIBridge_ds(comm, catalogue) {
    RebuildAcquisitionPattern();
}

SPIBridge_82xx::~SPIBridge_82xx() = default;

// Kind goes in the low two bits and address|0x10 above them, so a static read of register 0 gives
// (0x10 << 2) + 1 = 0x41; address bits 6 and 7 are shifted out of the byte.
int32_t SPIBridge_82xx::BuildCommandByte(int32_t access, uint8_t address, uint8_t& commandByte) {
    int32_t kind = 0;
    switch (access) {
        case SPI_ACCESS_FAST_COMMAND: kind = 0; break;
        case SPI_ACCESS_READ: kind = 1; break;
        case SPI_ACCESS_INCREMENTAL_READ: kind = 3; break;
        case SPI_ACCESS_WRITE: kind = 2; break;
        default: return API_ERR_NOT_SUPPORTED;
    }
    commandByte = static_cast<uint8_t>(((address | 0x10) << 2) + kind);
    return API_OK;
}

// Each sample is a 4-byte transaction (read command plus three bytes whose clocked-in counterparts
// are the result) followed by a 1-byte conversion start; 1250 samples of 5 bytes fill the
// 6250-byte pattern exactly.
int32_t SPIBridge_82xx::RebuildAcquisitionPattern() {
    acquisitionSizes_ = {4, 1, 0, 0};
    uint8_t read = 0;
    uint8_t start = 0;
    BuildCommandByte(SPI_ACCESS_READ, kDataRegister, read);
    BuildCommandByte(SPI_ACCESS_FAST_COMMAND, kConversionStart, start);
    for (size_t i = 0; i < pattern_.size(); i += kWireBytesPerSample) {
        pattern_[i] = read;
        pattern_[i + 1] = 0xAA;
        pattern_[i + 2] = 0xAA;
        pattern_[i + 3] = 0xAA;
        pattern_[i + 4] = start;
    }
    return API_OK;
}

std::array<uint8_t, SPIBridge_82xx::kConfigBytes> SPIBridge_82xx::ConfigurationTransfer() {
    // Register 4 gets 0x80 0x02 0x08 and register 1 0xE0 0x04; both are read back.
    return {0x52, 0x80, 0x02, 0x08, 0x46, 0xE0, 0x04, 0x53, 0xAA, 0xAA, 0xAA, 0x47, 0xAA, 0xAA};
}

int32_t SPIBridge_82xx::PostSpiAdcConfig(uint32_t& id, int32_t priority) {
    id = PostRequest(T(RequestType::SpiAdcConfig), priority, 0, nullptr, nullptr, nullptr, nullptr, 1);
    return id != 0 ? API_OK : API_ERR_SIMILAR_REQUEST;
}

int32_t SPIBridge_82xx::spi_config(TxRequest& request) {
    int32_t code = GenSpiModeTest();
    if (code != API_OK) {
        return code;
    }
    const auto tx = ConfigurationTransfer();
    // The four transaction sizes add up to the 14 bytes of the configuration transfer.
    code = SpiTransfer(request.payload, tx.data(), static_cast<uint32_t>(tx.size()), {4, 3, 4, 3}, false, false);
    if (code == API_OK) {
        LogMessage(LOG_INFO, "operation succeeded: spi_config");
    }
    return code;
}

int32_t SPIBridge_82xx::PostSpiAcquisition(uint32_t& id, uint8_t* buffer, int32_t priority, bool awaited) {
    // The sample count is taken when the request is posted; an id of 0 means no request was
    // queued.
    id = PostRequest(T(RequestType::SpiAcquisition), priority, static_cast<int32_t>(samplesPerTransfer_.load()), buffer,
                     nullptr, nullptr, nullptr, 2, awaited);
    return id != 0 ? API_OK : API_ERR_SIMILAR_REQUEST;
}

int32_t SPIBridge_82xx::spi_acq(TxRequest& request) {
    int32_t code = GenSpiModeTest();
    if (code != API_OK) {
        return code;
    }
    // The count of the request, not the bridge's: a stop may have zeroed it meanwhile.
    const auto samples = static_cast<uint32_t>(std::max(request.argument, 0));
    if (samples == 0) {
        return API_ERR_INVALID_INPUT;
    }
    // The reply handler continues from this state, so it must be cleared before the transfer's
    // first reply arrives.
    sampleWorkArea_.fill(0);
    bytePhase_ = 0;
    decodedSamples_ = 0;
    partialCount_ = 0;
    // Capped at the pattern's 1250 samples, so 1000 samples clock 5000 bytes.
    transferSamples_ = std::min(samples, kPatternSamples);
    const uint32_t length = GetWireBytesFor(transferSamples_);
    code = SpiTransfer(request.payload, pattern_.data(), length, acquisitionSizes_, true, false);
    if (code == API_OK) {
        LogMessage(LOG_INFO, "operation succeeded: spi_acq");
    }
    return code;
}

void SPIBridge_82xx::ProcessSpiAcquisitionReply(const TransactionStatus& status) {
    // Only a successful 'p' reply with payload and metadata carries sample bytes; anything else
    // leaves the decoder state untouched.
    if (status.result != API_OK || status.tx.letter != 'p' || status.rx.payloadLength == 0 ||
        status.rx.message == nullptr || status.rx.metadata == nullptr) {
        return;
    }
    const int32_t used = status.rx.metadata[kMetaSampleLength0] + status.rx.metadata[kMetaSampleLength1];
    if (used != static_cast<int32_t>(kWireBytesPerSample)) {
        LogMessage(LOG_ERROR,
                   "Incorrect SPI Transfer for acq: spi transactions mismatch: %d total bytes expected on 2 "
                   "transactions but received %d bytes!",
                   static_cast<int32_t>(kWireBytesPerSample), used);
        return;
    }
    const uint32_t wanted = transferSamples_;
    if (decodedSamples_ >= wanted) {
        return;
    }
    const uint8_t* bytes = status.rx.message + status.rx.headerLength;
    uint32_t fresh = 0;
    // bytePhase_ counts 0 to 4 across replies: phase 0 (read command) and phase 4 (conversion
    // start) are skipped, and a sample cut between two replies is completed from partial_ in the
    // next one.
    for (uint32_t i = 0; i < status.rx.payloadLength && decodedSamples_ < wanted; ++i) {
        const uint8_t phase = bytePhase_;
        bytePhase_ = static_cast<uint8_t>(phase == kWireBytesPerSample - 1 ? 0 : phase + 1);
        if (phase < 1 || phase > 3) {
            continue;
        }
        partial_[partialCount_++] = bytes[i];
        if (partialCount_ == 3) {
            uint8_t* sample = sampleWorkArea_.data() + static_cast<size_t>(fresh) * 3;
            // Bytes arrive most significant first and are stored reversed, so 0x12 0x34 0x56
            // becomes 56 34 12 for the little-endian store.
            sample[0] = partial_[2];
            sample[1] = partial_[1];
            sample[2] = partial_[0];
            partialCount_ = 0;
            ++fresh;
            ++decodedSamples_;
        }
    }
    uint32_t first = 0;
    // Only the first reply after a start drops samples: with 10 completed samples 2 are dropped
    // and 8 stored, with 1 or 2 all are dropped, and a reply with none still clears the flag.
    if (firstTransfer_.exchange(false)) {
        first = fresh < 3 ? fresh : kSettlingSamples;
    }
    StoreDecodedSamples(status, sampleWorkArea_.data() + static_cast<size_t>(first) * 3, fresh - first, 3);
}

}  // namespace qvtr
