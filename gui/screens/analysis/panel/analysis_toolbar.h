#pragma once
// The acquisition toolbar above a plot: continuous start or stop, single acquisition, save. A
// control disabled for the moment ignores pointer input; its action tests again when reached.

#include <QWidget>

class QToolButton;

namespace vrlgui {

class AnalysisPanelState;

struct AnalysisToolbarState {
    bool continuous = false;
    bool exchangeWithoutContinuous = false;  // a data exchange other than continuous acquisition
    bool exchange = false;                   // any data exchange
    bool recording = false;                  // a continuous recording is being made
    QString saveTooltip;
};

class AnalysisToolbar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIconSize = 35;

    AnalysisToolbar(AnalysisPanelState& actions, QWidget* parent = nullptr);

    void refresh(const AnalysisToolbarState& state);

    QToolButton* continuousButton() const { return continuous_; }
    QToolButton* singleButton() const { return single_; }
    QToolButton* saveButton() const { return save_; }

private:
    QToolButton* continuous_;
    QToolButton* single_;
    QToolButton* save_;
};

}  // namespace vrlgui
