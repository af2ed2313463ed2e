#pragma once
// One time stamp shared by all zoomable charts: a pointer move is handled at most every 150 ms,
// whichever chart it lands on.

#include <cstdint>
#include <optional>

namespace vrlgui {

class PointerMoveThrottle {
public:
    static constexpr std::int64_t intervalMs = 150;

    // True when a move at `nowMs` may be handled; the mark starts at its first use.
    bool mayHandle(std::int64_t nowMs) {
        if (!mark_) {
            mark_ = nowMs;
        }
        return nowMs - *mark_ >= intervalMs;
    }
    void markHandled(std::int64_t nowMs) { mark_ = nowMs; }

private:
    std::optional<std::int64_t> mark_;
};

}  // namespace vrlgui
