#pragma once
// Writes result files in a background worker. The worker gets copies of the codes or the text,
// the file's sample count, the saver and the clock, and touches no model; the completion comes
// back on the owner's thread with true once the file is saved, false when it was not (also when
// the writing threw). A completion still pending when the worker goes is dropped.

#include <QObject>

#include <functional>
#include <string>
#include <vector>

#include "gui/backend/analysis/analysis_kind.h"
#include "gui/backend/results/downloads_file.h"

namespace vrlgui {

class ResultSaveWorker : public QObject {
    Q_OBJECT

public:
    using Completion = std::function<void(bool saved)>;

    ResultSaveWorker(SaveToDownloads save, UtcClock clock, QObject* parent = nullptr);
    ~ResultSaveWorker() override;

    // A continuous recording, one code per row.
    void saveFileinADifferentIsolate(std::vector<int> codes, int sampleCount, Completion done);
    // One analysis result's text.
    void saveDataSingleShot(Analysis analysis, std::string text, int sampleCount, Completion done);

    // Saves whose completion has not run yet.
    int pending() const { return pending_; }

private:
    void run(std::function<bool()> job, Completion done);

    SaveToDownloads save_;
    UtcClock clock_;
    int pending_ = 0;
};

}  // namespace vrlgui
