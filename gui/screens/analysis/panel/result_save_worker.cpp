/*
 * Runs each save on Qt's global thread pool and reports back through a QFutureWatcher that the
 * worker owns, so the completion runs on the worker's thread. Each job captures its own copies of
 * the codes or text and of the saver and clock, so nothing it reads can change while it writes.
 */
#include "gui/screens/analysis/panel/result_save_worker.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include "gui/screens/analysis/panel/result_files.h"

namespace vrlgui {

ResultSaveWorker::ResultSaveWorker(SaveToDownloads save, UtcClock clock, QObject* parent)
    : QObject(parent), save_(std::move(save)), clock_(std::move(clock)) {}

ResultSaveWorker::~ResultSaveWorker() = default;

void ResultSaveWorker::saveFileinADifferentIsolate(std::vector<int> codes, int sampleCount, Completion done) {
    run([codes = std::move(codes), sampleCount, save = save_,
         clock = clock_] { return downloadCSVFromList(codes, sampleCount, save, clock); },
        std::move(done));
}

void ResultSaveWorker::saveDataSingleShot(Analysis analysis, std::string text, int sampleCount, Completion done) {
    run([analysis, text = std::move(text), sampleCount, save = save_,
         clock = clock_] { return downloadCSVFromString(sampleCount, analysis, text, save, clock); },
        std::move(done));
}

void ResultSaveWorker::run(std::function<bool()> job, Completion done) {
    auto* watcher = new QFutureWatcher<bool>(this);
    ++pending_;
    // The watcher is a child of the worker and the connection's context is the worker, so if the
    // worker is destroyed first this completion never runs.
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, done = std::move(done)] {
        --pending_;
        const bool saved = watcher->future().result();
        watcher->deleteLater();
        if (done) done(saved);
    });
    watcher->setFuture(QtConcurrent::run([job = std::move(job)]() noexcept {
        // A throw from the writing is a failed save, not an exception across threads.
        try {
            return job();
        } catch (...) {
            return false;
        }
    }));
}

}  // namespace vrlgui
