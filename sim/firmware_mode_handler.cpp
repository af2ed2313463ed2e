/*
 * Handles the firmware modes for a board. Execute checks control-class commands and writes the
 * accepted ones into BoardSettings. Activate restarts the SampleStream with a fresh model from
 * MakeStreamModel, but only when the settings that shape the samples changed. Poll then hands out
 * ranges of sample indices with the model that produces them. Lose skips samples, and Describe
 * reports the rate and the buffer level.
 */
#include "sim/firmware_mode_handler.h"

#include <algorithm>

#include "dal/core/log/log.h"
#include "sim/firmware_rates.h"
#include "sim/stream_model.h"

namespace qvtr::sim {

FirmwareModeHandler::FirmwareModeHandler(PartInfo part, SignalSpec signal, bool fast)
    : part_(std::move(part)), signal_(signal), stream_(fast) {}

bool FirmwareModeHandler::RateAllowed(uint8_t mode, uint32_t code) const {
    // Every mode other than kModeMcuSim checks against the firmware-acquisition codes.
    const auto& codes = mode == kModeMcuSim ? part_.mcuSimCodes : part_.fwAcqCodes;
    // Rate code 0 is always refused, whatever the part lists.
    return code != 0 && std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool FirmwareModeHandler::Execute(const CommandHeader& h, std::span<const uint8_t> payload, BoardSettings& settings) {
    (void)payload;
    if (h.commandClass != kClassControl) return false;
    const uint8_t p0 = h.parameters[0];
    switch (h.subCommand) {
        case kSetWaveform:
            // Waveforms 1 to 4 are stored; 5 and up are refused.
            if (p0 >= 1 && p0 <= 4) {
                settings.waveform = p0;
                return true;
            }
            if (p0 == 0) {
                // The host sends 0 for a waveform it does not know; the MCU keeps its own.
                LogMessage(LOG_WARNING, "waveform 0 ignored, keeping waveform %u", settings.waveform);
                return true;
            }
            return false;
        case kSetRate: {
            // The header's target byte is the mode; mode and rate change together, and only when
            // the part allows the pair.
            const uint32_t code = RateCodeOfWireByte(p0);
            if (!RateAllowed(h.target, code)) return false;
            settings.mode = h.target;
            settings.rateCode = code;
            return true;
        }
        case kSelectSlot:
            if (p0 != 1 && p0 != 2) return false;
            settings.slot = p0;
            return true;
        default: return false;
    }
}

void FirmwareModeHandler::Activate(const BoardSettings& settings) {
    // Only what shapes the samples restarts the stream: a repeated mode command, or a waveform
    // stored for later outside MCU simulation, leaves it running.
    BoardSettings key = settings;
    if (key.mode != kModeMcuSim) key.waveform = 0;
    // streamKey_ is empty after Abort, so the first Activate after it always restarts the stream.
    if (streamKey_ && *streamKey_ == key) return;
    streamKey_ = key;
    stream_.Restart(MakeStreamModel(part_, signal_, settings));
}

PollData FirmwareModeHandler::Poll(size_t maxBytes, Clock::time_point now) {
    SampleStream::Take take = stream_.Next(maxBytes, now);
    PollData data;
    data.droppedBytes = take.droppedBytes;
    // With no samples, ready stays false, but dropped bytes are still passed on.
    if (take.count == 0) return data;
    data.ready = true;
    data.model = std::move(take.model);
    data.first = take.first;
    data.count = take.count;
    return data;
}

void FirmwareModeHandler::Lose(uint64_t bytes) {
    // Bytes become whole samples and the remainder is dropped, e.g. 5 bytes at 2 bytes per sample
    // lose 2 samples. Nothing is lost before a model exists.
    if (const auto& model = stream_.Model()) stream_.Lose(bytes / model->Format().bytesPerSample);
}

void FirmwareModeHandler::Describe(const BoardSettings& settings, ServiceMetadata& m) const {
    // The metadata rate is the rate code's samples per second, cast to int32.
    m.sampleRate = static_cast<int32_t>(RateCodeSps(settings.rateCode));
    m.serviceBufferLevel = stream_.BufferLevel();
}

}  // namespace qvtr::sim
