#include "sim/board_spec.h"

#include <cstdio>

namespace qvtr::sim {

void CompleteBoardSpec(BoardSpec& spec) {
    if (spec.path.empty()) spec.path = "usb|1|" + std::to_string(spec.id);
    if (spec.bootloaderPath.empty()) spec.bootloaderPath = spec.path + "|dfu";
    if (spec.serial.empty()) {
        char text[16];
        std::snprintf(text, sizeof text, "QVB%05d", static_cast<int>(spec.id));
        spec.serial = text;
    }
}

}  // namespace qvtr::sim
