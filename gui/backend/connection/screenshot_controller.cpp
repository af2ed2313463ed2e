/*
 * Keeps one lent capture function and its lender. attach replaces both, detach by any other owner
 * does nothing, and capturePng runs the capture if one is held.
 */
#include "gui/backend/connection/screenshot_controller.h"

#include <utility>

namespace vrlgui {

void ScreenshotController::attach(const void* owner, Capture capture) {
    owner_ = owner;
    capture_ = std::move(capture);
}

void ScreenshotController::detach(const void* owner) {
    if (owner != owner_) return;
    owner_ = nullptr;
    capture_ = nullptr;
}

std::optional<QByteArray> ScreenshotController::capturePng() const {
    if (!capture_) return std::nullopt;
    return capture_();
}

}  // namespace vrlgui
