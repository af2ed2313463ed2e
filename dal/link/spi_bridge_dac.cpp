/*
 * Runs the DAC parts over generic SPI: channel registers are written and checked by reading them
 * back, and the sine channels are then played as blocks of three-byte writes. StartSignalInjection
 * checks the block size, rewinds the model's playback and writes and verifies the first code of
 * each active channel; each posted injection request later rebuilds the block from the model's
 * next codes in ExecuteSpiSignalInjection and clocks it out as a write-only transfer. A block
 * holds a quarter second of writes for every sine channel and must fit the 3000-byte injection
 * buffer.
 */
#include "dal/link/spi_bridge_dac.h"

#include "dal/core/catalog/dev_attr_dac.h"
#include "dal/core/catalog/dev_model_dac.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/log/log.h"
#include "dal/core/status/api_error_code.h"
#include "dal/link/device_comm.h"
#include "dal/link/request_type.h"

namespace qvtr {

namespace {

constexpr int32_t T(RequestType type) { return static_cast<int32_t>(type); }

}  // namespace

SPIBridge_dac::~SPIBridge_dac() = default;

uint64_t SPIBridge_dac::BlockBytes(uint64_t channelRate, uint64_t sineChannels) {
    // The rate is divided before multiplying: 1000 per second on 2 channels gives 250 * 2 * 3 =
    // 1500 bytes, 2004 gives 501 * 6 = 3006 and is too large, and any rate below 4 gives 0.
    return channelRate / kBlocksPerSecond * sineChannels * kWireBytesPerWrite;
}

uint8_t SPIBridge_dac::ChannelRegister(const DevAttr_dac& attr, uint32_t channel) {
    return static_cast<uint8_t>(attr.GetFirstChannelAddress() + channel);
}

SPIBridge_dac::SineSetup SPIBridge_dac::SinesOf(DevModel_dac& model) {
    SineSetup setup;
    for (uint32_t channel : model.GetActiveChannels()) {
        if (model.GetSignalType(channel) == SIGNAL_SINE) {
            setup.channels.push_back(channel);
        }
    }
    const int32_t rate = model.GetChannelRate();
    // A zero or negative rate becomes 0, which makes Writes() 0.
    setup.rate = rate > 0 ? static_cast<uint32_t>(rate) : 0;
    return setup;
}

int32_t SPIBridge_dac::BuildCommandByte(int32_t access, uint8_t address, uint8_t& commandByte) {
    // Address 2 gives read 0x16 and write 0x10; address bits above the fifth are shifted out of
    // the byte.
    const auto base = static_cast<uint8_t>(address << 3);
    switch (access) {
        case SPI_ACCESS_READ: commandByte = static_cast<uint8_t>(base + 6); return API_OK;
        case SPI_ACCESS_PLAIN_WRITE:
        case SPI_ACCESS_WRITE: commandByte = base; return API_OK;
        default: return API_ERR_NOT_SUPPORTED;
    }
}

int32_t SPIBridge_dac::InjectSignal() { return PostSpiSignalInjectionChecked(); }

int32_t SPIBridge_dac::StartSignalInjection() {
    SPIBridge::StartSignalInjection();
    auto base = Model();
    auto model = std::dynamic_pointer_cast<DevModel_dac>(base);
    if (!model) {
        return API_ERR_NOT_DAC_MODEL;
    }
    const auto* attr = dynamic_cast<const DevAttr_dac*>(&model->Attr());
    if (attr == nullptr) {
        return API_ERR_NOT_DAC_ATTRIBUTES;
    }
    const SineSetup sines = SinesOf(*model);
    // Checked before playback is rewound or any register is written, so an oversized block leaves
    // the part untouched.
    if (BlockBytes(sines.rate, sines.channels.size()) > kInjectionBufferBytes) {
        LogMessage(LOG_ERROR, "Signal injection block of %u bytes exceeds the injection buffer",
                   static_cast<uint32_t>(BlockBytes(sines.rate, sines.channels.size())));
        return API_ERR_ALGORITHM;
    }
    // Rewound first so the codes written here are the first of each signal; GetNextCode consumes
    // them, so the first block starts from the next code.
    model->ResetPlayback();
    // All active channels are written, sine or not; a channel without a code ends the start with
    // no later channel written.
    for (uint32_t channel : model->GetActiveChannels()) {
        const int32_t code = model->GetNextCode(channel);
        if (code == -1) {
            return API_ERR_ALGORITHM;
        }
        const uint8_t address = ChannelRegister(*attr, channel);
        const auto width = static_cast<uint8_t>(GetSampleBytes() * 8);
        int32_t result = WriteRegister(address, width, static_cast<uint32_t>(code));
        if (result != API_OK) {
            return result;
        }
        // The read waits for its transfer, and the value is taken from the model's register
        // shadow, which has none when the board's reply was rejected.
        result = ReadRegister(address, width);
        if (result != API_OK) {
            return result;
        }
        uint32_t read = 0;
        if (!model->GetRegister(address, read)) {
            return API_ERR_UNKNOWN_VALUE;
        }
        if (read != static_cast<uint32_t>(code)) {
            LogMessage(LOG_ERROR, "dac write read mismatch addr: %d write: %d, read: %d", address, code,
                       static_cast<int32_t>(read));
            return API_ERR_DAC_READBACK_MISMATCH;
        }
    }
    // With no sine channel the first codes are still written and verified, but nothing is left to
    // play.
    return sines.channels.empty() ? API_ERR_INJECTION_NOT_RUNNING : API_OK;
}

int32_t SPIBridge_dac::PostSpiSignalInjection(uint32_t& id, int32_t priority) {
    auto model = std::dynamic_pointer_cast<DevModel_dac>(Model());
    if (!model) {
        return API_ERR_NOT_DAC_MODEL;
    }
    const SineSetup sines = SinesOf(*model);
    // The argument is the number of writes per block; an id of 0 means no request was queued.
    id = PostRequest(T(RequestType::SpiSignalInjection), priority, static_cast<int32_t>(sines.Writes()), nullptr,
                     nullptr, nullptr, nullptr, kMaxQueuedBlocks);
    return id != 0 ? API_OK : API_ERR_SIMILAR_REQUEST;
}

int32_t SPIBridge_dac::ExecuteSpiSignalInjection(TxRequest& request) {
    int32_t code = GenSpiModeTest();
    if (code != API_OK) {
        return code;
    }
    auto model = std::dynamic_pointer_cast<DevModel_dac>(Model());
    if (!model) {
        return API_ERR_NOT_DAC_MODEL;
    }
    // The sine channels and rate are read again from the model when the request runs, not from the
    // request's argument.
    const SineSetup sines = SinesOf(*model);
    if (sines.channels.empty()) {
        return API_ERR_INJECTION_NOT_RUNNING;  // nothing to play
    }
    sampleWorkArea_.fill(0);
    bytePhase_ = 0;
    decodedSamples_ = 0;
    code = BuildInjectionPattern();
    if (code != API_OK) {
        return code;
    }
    // The length equals BlockBytes, which BuildInjectionPattern has just checked against the
    // buffer.
    code = SpiTransfer(request.payload, injection_.data(), sines.Writes() * kWireBytesPerWrite, injectionSizes_, false,
                       true);
    if (code != API_OK) {
        return code;
    }
    LogMessage(LOG_INFO, "operation succeeded: spi_acq");
    return API_OK;
}

int32_t SPIBridge_dac::BuildInjectionPattern() {
    auto model = std::dynamic_pointer_cast<DevModel_dac>(Model());
    if (!model) {
        return API_ERR_NOT_DAC_MODEL;
    }
    const auto* attr = dynamic_cast<const DevAttr_dac*>(&model->Attr());
    if (attr == nullptr) {
        return API_ERR_NOT_DAC_ATTRIBUTES;
    }
    const SineSetup sines = SinesOf(*model);
    // Each three-byte write is its own chip-select transaction.
    injectionSizes_ = {kWireBytesPerWrite, 0, 0, 0};
    const uint64_t bytes = BlockBytes(sines.rate, sines.channels.size());
    if (bytes > kInjectionBufferBytes) {
        LogMessage(LOG_ERROR, "Signal injection block of %u bytes exceeds the injection buffer",
                   static_cast<uint32_t>(bytes));
        return API_ERR_ALGORITHM;
    }
    const uint32_t writes = sines.Writes();
    for (uint32_t g = 0; g < writes; ++g) {
        // Sine channels are taken in turn: channels {0, 2} at rate 8 give 2 writes each, in the
        // order 0, 2, 0, 2.
        const uint32_t channel = sines.channels[g % sines.channels.size()];
        uint8_t* write = injection_.data() + static_cast<size_t>(g) * kWireBytesPerWrite;
        BuildCommandByte(SPI_ACCESS_PLAIN_WRITE, ChannelRegister(*attr, channel), write[0]);
        const int32_t code = model->GetNextCode(channel);
        if (code == -1) {
            return API_ERR_ALGORITHM;
        }
        // The 16-bit code is sent high byte first; bits above 16 are dropped, and a missing code
        // returns with the block only partly built.
        write[1] = static_cast<uint8_t>(code >> 8);
        write[2] = static_cast<uint8_t>(code);
    }
    return API_OK;
}

}  // namespace qvtr
