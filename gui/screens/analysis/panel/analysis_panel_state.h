#pragma once
// What the analysis panel's controls do: the tab change with its offline recomputation, single
// and continuous acquisition, saving the current result or a continuous recording, autoscale and
// the zoom mode. Every outcome is told through the notice function; refusals and failures in its
// error form.

#include <QObject>
#include <QString>

#include <functional>

#include "gui/screens/analysis/panel/analysis_panel_context.h"

namespace vrlgui {

class ResultSaveWorker;

class AnalysisPanelState : public QObject {
    Q_OBJECT

public:
    using Notice = std::function<void(const QString& text, bool error)>;
    using TabHandler = std::function<void(int index)>;

    AnalysisPanelState(const AnalysisPanelContext& context, TabHandler onTab, Notice notice, QObject* parent = nullptr);
    ~AnalysisPanelState() override;

    void onTapTab(int index);
    void singleAcquisition();
    void continuousAcquisition();
    void save();
    // A continuous recording is complete (true) or failed (false).
    void callbackResult(bool ok);
    // Nothing when autoscale is already as asked, so the button's state can be handed on as it is.
    void setAutoscale(bool on);
    void setZoomMode(bool horizontal);
    void refreshState();

    // A recording whose acquisition ended before it was complete is given up, so the save button
    // is usable again and the user is told.
    void endRecordingWithoutAcquisition();

    const ResultSaveWorker& worker() const { return *worker_; }

private:
    AnalysisPanelContext context_;
    TabHandler onTab_;
    Notice notice_;
    ResultSaveWorker* worker_;
};

}  // namespace vrlgui
