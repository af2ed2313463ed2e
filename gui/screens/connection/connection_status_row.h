// The connection bar's status row: the error button (red while errors are held, its tooltip the
// error report, a press clears them), the connection state and the two-line status line.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QToolButton;

namespace vrlgui {

class AnalysisModel;
class AppColors;
class Errors;
class HomePageController;

class ConnectionStatusRow : public QWidget {
    Q_OBJECT

public:
    using NowMs = std::function<qint64()>;  // wall-clock milliseconds since the epoch
    struct ConnectionState {
        bool mcuConnected = false;
        bool hostConnected = false;
    };
    using StateSource = std::function<ConnectionState()>;

    ConnectionStatusRow(Errors& errors, const AnalysisModel& analysis, HomePageController& homePage,
                        const AppColors& colors, NowMs nowMs, QWidget* parent = nullptr);

    // Where the connection state is read; none: the home page's flags.
    void setStateSource(StateSource source) { stateSource_ = std::move(source); }
    void refresh();

    QToolButton* errorButton() const { return errorButton_; }
    QLabel* stateLabel() const { return state_; }
    QLabel* statusLabel() const { return status_; }
    bool showsErrors() const { return showsErrors_; }

    static QString connectionStateText(bool mcuConnected, bool hostConnected);

private:
    Errors& errors_;
    const AnalysisModel& analysis_;
    HomePageController& homePage_;
    const AppColors& colors_;
    NowMs nowMs_;
    QToolButton* errorButton_;
    QLabel* state_;
    QLabel* status_;
    StateSource stateSource_;
    bool showsErrors_ = false;
    uint32_t textColourShown_ = 0;
};

}  // namespace vrlgui
