/*
 * Keeps the connection bar's error state. Loss reports add up in private 64-bit totals and are
 * copied, clamped, into the shown int counters, while the analyses append, deduplicate or remove
 * message texts. Appending raises hasMessage, but only clearFlagWhenEmpty or reset lowers it, so a
 * caller that removes a text calls clearFlagWhenEmpty afterwards.
 */
#include "gui/backend/analysis/errors.h"

#include <algorithm>
#include <limits>

namespace vrlgui {

namespace {

// A 64-bit sum as the screens show it: it stops at the largest int instead of wrapping.
int shownCount(qint64 sum) { return static_cast<int>(std::clamp<qint64>(sum, 0, std::numeric_limits<int>::max())); }

}  // namespace

const QString Errors::kFftUndetectableFrequency = QStringLiteral(
    "Warning: FFT Undetectable Frequency: Power of fundamental frequency compared to noise floor is too small.\n");
const QString Errors::kNoiseFloorTooLow =
    QStringLiteral("Warning: Noise floor is too low. Probably data is all 0. Do an acquisition first.\n");
const QString Errors::kApiMismatch =
    QStringLiteral("Critical error: API mismatch between backend and GUI! Please update backend/GUI!\n");

void Errors::set(bool fwLost, int serviceBytes, int backendBytes, qint64 nowMs) {
    if (fwLost) fwDataLost = true;
    // Example: two reports of INT_MAX service bytes make the sum 4294967294, which shownCount
    // shows as 2147483647; a negative sum shows as 0.
    serviceLostSum_ += serviceBytes;
    backendLostSum_ += backendBytes;
    serviceLostBytes = shownCount(serviceLostSum_);
    backendLostBytes = shownCount(backendLostSum_);
    if (fwLost || serviceBytes != 0 || backendBytes != 0) timestampMs = nowMs;
}

void Errors::append(const QString& text) {
    message += text;
    hasMessage = true;
}

void Errors::appendOnce(const QString& text) {
    if (!message.contains(text)) message += text;
    hasMessage = true;
}

void Errors::removeFirst(const QString& text) {
    qsizetype at = message.indexOf(text);
    if (at >= 0) message.remove(at, text.size());
}

void Errors::clearFlagWhenEmpty() {
    if (message.isEmpty()) hasMessage = false;
}

void Errors::reset() {
    hasMessage = false;
    fwDataLost = false;
    serviceLostBytes = 0;
    backendLostBytes = 0;
    serviceLostSum_ = 0;
    backendLostSum_ = 0;
    message.clear();
}

}  // namespace vrlgui
