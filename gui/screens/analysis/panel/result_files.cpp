/*
 * Names and writes the panel's CSV files. Each save builds a file name from the sample count, the
 * analysis and a stamp made from the given clock's time, then hands the name, the csv extension
 * and the bytes to the saver. An empty saver falls back to saveToDownloadsFolder and an empty
 * clock to the system clock.
 */
#include "gui/screens/analysis/panel/result_files.h"

#include <QByteArray>

#include "gui/backend/results/number_text.h"

namespace vrlgui {

namespace {

const QString kCsv = QStringLiteral("csv");

QString number(long long value) { return QString::fromStdString(integerText(value)); }

bool saveAs(const QString& baseName, const QByteArray& bytes, const SaveToDownloads& save) {
    const SaveToDownloads& saver = save ? save : SaveToDownloads(saveToDownloadsFolder);
    // A saver result holding a value counts as saved; an empty result is a failed save.
    return saver(baseName, kCsv, bytes).has_value();
}

std::chrono::system_clock::time_point now(const UtcClock& clock) {
    return clock ? clock() : std::chrono::system_clock::now();
}

}  // namespace

QString recordingFileName(int sampleCount, const QString& stamp) {
    // Integer division truncates: 2500 samples give "2kSamples", and anything under 1000 gives
    // "0kSamples".
    return QStringLiteral("Continuous_acq_") + number(sampleCount / 1000) + QStringLiteral("kSamples_") + stamp;
}

QString resultFileName(int sampleCount, Analysis analysis, const QString& stamp) {
    QString name =
        QStringLiteral("DataProcessing_") + QString::fromStdString(analysisStatusName(analysis)) + QStringLiteral("_");
    if (analysis == Analysis::inl) {
        // INL names count millions, so 4,500,000 samples give "4MSamples" and 800,000 give
        // "0MSamples".
        name += number(sampleCount / 1000000) + QStringLiteral("MSamples_");
    } else {
        name += number(sampleCount / 1000) + QStringLiteral("kSamples_");
    }
    return name + stamp;
}

bool downloadCSVFromList(const std::vector<int>& codes, int sampleCount, const SaveToDownloads& save,
                         const UtcClock& clock) {
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(codes.size()) * 8);
    for (int code : codes) {
        bytes += integerText(code).c_str();
        bytes += "\r\n";
    }
    return saveAs(recordingFileName(sampleCount, fileTimeStamp(now(clock))), bytes, save);
}

bool downloadCSVFromString(int sampleCount, Analysis analysis, const std::string& text, const SaveToDownloads& save,
                           const UtcClock& clock) {
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    return saveAs(resultFileName(sampleCount, analysis, fileTimeStamp(now(clock))), bytes, save);
}

}  // namespace vrlgui
