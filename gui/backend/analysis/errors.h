// The accumulated messages and data-loss counters that the connection bar shows, and one
// data-loss report of the library.
#pragma once

#include <QString>
#include <QtGlobal>

namespace vrlgui {

// One data-loss report as the library gives it.
struct GapReportStatus {
    bool fwDataLost = false;
    int serviceLostBytes = 0;
    int backendLostBytes = 0;
};

class Errors {
public:
    // The texts that the analyses keep in the message while their condition lasts.
    static const QString kFftUndetectableFrequency;  // status -25
    static const QString kNoiseFloorTooLow;          // status -26
    static const QString kApiMismatch;               // library of another API version

    explicit Errors(qint64 nowMs = 0) : timestampMs(nowMs) {}

    bool hasMessage = false;
    bool fwDataLost = false;   // sticky
    int serviceLostBytes = 0;  // the sums as shown, at most INT_MAX
    int backendLostBytes = 0;
    QString message;         // each message ends with a line feed
    qint64 timestampMs = 0;  // time of the last reported loss, ms since the epoch

    // Adds a loss report: the flag is sticky, the counts add up (in 64 bits, since each report
    // may already be INT_MAX); a report with any loss stamps the time.
    void set(bool fwLost, int serviceBytes, int backendBytes, qint64 nowMs);

    // Appends the text and marks a message.
    void append(const QString& text);
    // Appends the text unless it is already there; marks a message either way.
    void appendOnce(const QString& text);
    // Removes the first occurrence of the text, when present; hasMessage is not touched.
    void removeFirst(const QString& text);
    // Clears hasMessage when nothing is left in the message.
    void clearFlagWhenEmpty();

    // Everything back to nothing reported (the error button).
    void reset();

private:
    qint64 serviceLostSum_ = 0;
    qint64 backendLostSum_ = 0;
};

}  // namespace vrlgui
