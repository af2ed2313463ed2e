#pragma once
// Access to the screenshot of the main panel. The window that holds the screenshot frame lends
// its capture here while it lives; whoever saves a screenshot takes the PNG through it.

#include <QByteArray>

#include <functional>
#include <optional>

namespace vrlgui {

class ScreenshotController {
public:
    // The frame as PNG bytes, or none when it cannot be captured.
    using Capture = std::function<std::optional<QByteArray>()>;

    // `owner` names the lender, so that a window going away withdraws its own capture only.
    void attach(const void* owner, Capture capture);
    void detach(const void* owner);
    // None while no window lends its capture.
    std::optional<QByteArray> capturePng() const;

private:
    const void* owner_ = nullptr;
    Capture capture_;
};

}  // namespace vrlgui
