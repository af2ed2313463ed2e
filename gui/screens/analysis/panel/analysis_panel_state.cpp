/*
 * Carries out the analysis panel's actions on the controllers and models held in its context. Each
 * action either reports a refusal through the notice function and returns early, or changes the
 * models and then asks the home page to refresh the main panel. Saves go through ResultSaveWorker.
 * Its callbacks hold a QPointer to this object, so a save that finishes after the panel state is
 * gone is silently dropped.
 */
#include "gui/screens/analysis/panel/analysis_panel_state.h"

#include <QPointer>

#include "gui/backend/analysis/analysis_controller.h"
#include "gui/backend/analysis/analysis_model.h"
#include "gui/backend/app/chart_controller.h"
#include "gui/backend/app/chart_model.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/connection/connection_controller.h"
#include "gui/backend/connection/connection_model.h"
#include "gui/backend/device/device.h"
#include "gui/backend/facade/generic_comm.h"
#include "gui/backend/settings/settings_model.h"
#include "gui/screens/analysis/panel/panel_plot_inputs.h"
#include "gui/screens/analysis/panel/panel_texts.h"
#include "gui/screens/analysis/panel/result_save_worker.h"
#include "gui/screens/analysis/panel/result_texts.h"

namespace vrlgui {

// The save worker is a child of this object and gets the context's Downloads and clock services.
AnalysisPanelState::AnalysisPanelState(const AnalysisPanelContext& context, TabHandler onTab, Notice notice,
                                       QObject* parent)
    : QObject(parent),
      context_(context),
      onTab_(std::move(onTab)),
      notice_(std::move(notice)),
      worker_(new ResultSaveWorker(context.saveToDownloads, context.utcClock, this)) {}

AnalysisPanelState::~AnalysisPanelState() = default;

void AnalysisPanelState::onTapTab(int index) {
    // The window's handler runs before any recomputation, so it sees the new tab first.
    if (onTab_) onTab_(index);
    AnalysisController& analysis = context_.analysisController;
    // Samples nothing measured on this part (the zeros of a fresh buffer, another part's) give
    // a result of nothing: the tab keeps showing that none was measured.
    const bool measuredSamples = analysis.holdsMeasuredSamples();
    if (index == 1) {
        // In generic-SPI mode the rate is in samples per second: 1 % of it, in kHz.
        const double leakage = context_.genericComm.getOpMode() == OperationMode::dop_gen_spi
                                   ? context_.device.info.sampleRate * 0.01 / 1000
                                   : 2.0;
        context_.connectionModel.setDCLeakage(leakage);
        context_.connectionModel.setSpectralLeakage(leakage);
        // The FFT is recomputed from samples already held only if some were measured and the model
        // allows offline FFT.
        if (measuredSamples && context_.analysisModel.doFFTonOfflineData()) {
            analysis.takeRecomputedResult(Analysis::fft);
        }
    } else if (index == 2) {
        // The histogram variant of the third tab exists only in generic-SPI mode, so only then is
        // it recomputed.
        if (measuredSamples && isGenericSpiMode(context_) && context_.analysisModel.doHistogramonOfflineData()) {
            analysis.takeRecomputedResult(Analysis::histogram);
        }
    } else if (index == 3) {
        analysis.callbackByte(-1, 0);
    }
    // Every tab change ends with a main-panel refresh, including on the first tab, which does
    // nothing else.
    refreshState();
}

void AnalysisPanelState::singleAcquisition() {
    if (!context_.connectionModel.mcuConnected) {
        // A missing board is told in the non-error form of the notice.
        notice_(panel_notices::noBoardSingle, false);
        return;
    }
    // The button is disabled during an exchange, but one may have started since the repaint.
    if (context_.connectionController.isDataExchGoingOn()) {
        notice_(panel_notices::exchangeRunning, true);
        return;
    }
    AnalysisController& analysis = context_.analysisController;
    // The single-shot flag is set before start so the controller sees it when it begins.
    analysis.singleShot = true;
    if (!analysis.startAnalysis()) {
        notice_(panel_notices::startRefused, true);
    }
}

void AnalysisPanelState::continuousAcquisition() {
    AnalysisController& analysis = context_.analysisController;
    // Without a board, the button may still stop a running continuous acquisition.
    if (!context_.connectionModel.mcuConnected && !analysis.continuous) {
        notice_(panel_notices::noBoardContinuous, false);
        return;
    }
    if (analysis.continuous) {
        // Also after the board link was lost.
        analysis.stopAnalysis();
        // endRecordingWithoutAcquisition returns early while continuous is set, so here it gives
        // up a recording only if stopAnalysis has cleared that flag.
        endRecordingWithoutAcquisition();
        refreshState();
        return;
    }
    if (context_.connectionController.isDataExchGoingOn()) {
        notice_(panel_notices::exchangeRunning, true);
        return;
    }
    analysis.continuous = true;
    if (!analysis.startAnalysis()) {
        notice_(panel_notices::startRefused, true);
    }
}

void AnalysisPanelState::save() {
    // The checks run in this order: a recording in progress, a continuous codes recording, a
    // failed result, no result, and finally a single-shot save of the current result.
    if (context_.settingsModel.savingCodes) {
        notice_(panel_notices::recordingRunning, true);
        return;
    }
    AnalysisController& analysis = context_.analysisController;
    if (analysis.continuous && analysis.analysis == Analysis::codes) {
        QPointer<AnalysisPanelState> self(this);
        // A continuous codes acquisition saves by starting a recording, and its completion comes
        // back through callbackResult.
        analysis.saveData([self](bool ok) {
            if (self) self->callbackResult(ok);
        });
        refreshState();
        return;
    }
    // The models still hold an earlier shot's result after a failed one: it is not saved as this one's.
    if (analysis.resultFailed(analysis.analysis)) {
        notice_(panel_notices::saveFailed, true);
        return;
    }
    if (!analysis.holdsResult(analysis.analysis)) {
        notice_(panel_notices::nothingToSave, true);
        return;
    }
    // The current result is turned into text, then written by the worker, which reports success
    // through the callback.
    ResultToSave result = currentResult(context_);
    QPointer<AnalysisPanelState> self(this);
    worker_->saveDataSingleShot(result.analysis, std::move(result.text), result.sampleCount, [self](bool saved) {
        if (!self) return;
        self->notice_(saved ? panel_notices::saved : panel_notices::saveFailed, !saved);
    });
}

// On success, the codes collected in the analysis model are written with the configured sample
// count. Either way, the panel is refreshed so the save button reflects the end of the recording.
void AnalysisPanelState::callbackResult(bool ok) {
    if (!ok) {
        notice_(panel_notices::saveFailed, true);
        refreshState();
        return;
    }
    QPointer<AnalysisPanelState> self(this);
    worker_->saveFileinADifferentIsolate(
        context_.analysisModel.savedCodes, context_.settingsModel.sampleCount, [self](bool saved) {
            if (!self) return;
            self->notice_(saved ? panel_notices::saved : panel_notices::saveFailed, !saved);
        });
    refreshState();
}

void AnalysisPanelState::endRecordingWithoutAcquisition() {
    SettingsModel& settings = context_.settingsModel;
    // Nothing is given up while continuous acquisition still runs, because the recording may yet
    // complete.
    if (!settings.savingCodes || context_.analysisController.continuous) return;
    settings.savingCodes = false;
    // Clearing the codes and callback makes sure a later acquisition does not add to or complete
    // this recording.
    context_.analysisModel.savedCodes.clear();
    context_.analysisModel.saveResultCallback = nullptr;
    notice_(panel_notices::recordingFailed, true);
}

void AnalysisPanelState::setAutoscale(bool on) {
    ChartModel& chart = context_.chartModel;
    // Returning early avoids resetting the tab's zoom when the state has not changed.
    if (chart.autoscale == on) return;
    chart.autoscale = on;
    context_.chartController.resetTabZoom(chartKindOf(context_.analysisController.analysis));
    refreshState();
}

void AnalysisPanelState::setZoomMode(bool horizontal) {
    context_.chartModel.horizontalZoom = horizontal;
    // Switching the zoom direction drops the span zoom taken in the other direction.
    context_.chartModel.resetSpanZoomValues();
    refreshState();
}

// Every action here refreshes through the home page controller rather than the panel directly.
void AnalysisPanelState::refreshState() { context_.homePageController.refreshMainPanel(); }

}  // namespace vrlgui
