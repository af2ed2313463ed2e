/*
 * Fills a board spec's empty path, bootloader path and serial from its id; e.g. id 7 gives
 * "usb|1|7", "usb|1|7|dfu" and "QVB00007".
 */
#include "sim/board_spec.h"

#include <cstdio>

namespace qvtr::sim {

void CompleteBoardSpec(BoardSpec& boardSpec) {
    if (boardSpec.path.empty()) boardSpec.path = "usb|1|" + std::to_string(boardSpec.id);
    if (boardSpec.bootloaderPath.empty()) boardSpec.bootloaderPath = boardSpec.path + "|dfu";
    if (boardSpec.serial.empty()) {
        char text[16];
        std::snprintf(text, sizeof text, "QVB%05d", static_cast<int>(boardSpec.id));
        boardSpec.serial = text;
    }
}

}  // namespace qvtr::sim
