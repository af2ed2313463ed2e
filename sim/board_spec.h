// One simulated board as configured: what the service lists about it, the part it carries, how it
// starts and the analogue signal at the part's input.
#pragma once

#include <cstdint>
#include <string>

#include "sim/analog_signal.h"

namespace qvtr::sim {

struct BoardSpec {
    int32_t id = 1;         // 1 to 99: the board command carries two digits
    uint16_t dataPort = 0;  // 0: a free port
    uint8_t boardType = 1;
    uint32_t capabilities = 3;
    std::string description = "QVTR data capture board";
    std::string path;            // empty: "usb|1|<id>"
    std::string bootloaderPath;  // empty: the path followed by "|dfu"
    std::string fwVersion = "2.4.1";
    std::string bootloaderVersion = "1.2.0";
    std::string serial;  // empty: "QVB" and the id in five digits
    std::string partNo = "TQS7430D-10";
    int32_t startMode = -1;  // BoardOpmode byte; -1: 5 for a SAR part, else 3
    uint32_t rateCode = 0;   // 0: the part's top code (or the highest code)
    uint8_t slot = 1;
    uint8_t waveform = 1;
    bool startInBootloader = false;
    SignalSpec signal;
};

// Fills the defaults that derive from the id (path, bootloader path, serial).
void CompleteBoardSpec(BoardSpec& boardSpec);

}  // namespace qvtr::sim
