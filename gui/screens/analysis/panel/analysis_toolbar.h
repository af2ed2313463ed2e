#pragma once
// The acquisition toolbar above a plot: continuous start or stop, single acquisition, save. A
// control disabled for the moment ignores pointer input; its action tests again when reached.

#include <QIcon>
#include <QWidget>

#include <optional>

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

protected:
    void changeEvent(QEvent* event) override;

private:
    void takeStyleIcons();

    // Made once per style: an icon made at each refresh would take a new entry in the pixmap
    // cache each time it is drawn.
    QIcon playIcon_;
    QIcon stopIcon_;
    std::optional<bool> showsStop_;
    QToolButton* continuous_ = nullptr;
    QToolButton* single_ = nullptr;
    QToolButton* save_ = nullptr;
};

}  // namespace vrlgui
