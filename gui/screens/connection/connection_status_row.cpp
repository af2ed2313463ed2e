/*
 * Shows an error button, the connection state and the analysis status in one row, rebuilding all
 * three on each refresh() from the shared Errors, HomePageController and AnalysisModel. Clicking
 * the button clears the errors, asks the home page to refresh its connection and refreshes the
 * row. Style sheets are replaced only when the error state or the theme's text colour changes. The
 * clock is injectable and otherwise reads the system time in milliseconds since the epoch.
 */
#include "gui/screens/connection/connection_status_row.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

#include "gui/backend/analysis/analysis_model.h"
#include "gui/backend/analysis/errors.h"
#include "gui/backend/app/app_colors.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/screens/connection/error_report_text.h"

namespace vrlgui {

ConnectionStatusRow::ConnectionStatusRow(Errors& errors, const AnalysisModel& analysis, HomePageController& homePage,
                                         const AppColors& colors, NowMs nowMs, QWidget* parent)
    : QWidget(parent),
      errors_(errors),
      analysis_(analysis),
      homePage_(homePage),
      colors_(colors),
      nowMs_(nowMs ? std::move(nowMs) : NowMs([] { return QDateTime::currentMSecsSinceEpoch(); })),
      errorButton_(new QToolButton(this)),
      state_(new QLabel(this)),
      status_(new QLabel(this)) {
    setObjectName(QStringLiteral("connectionStatusRow"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    errorButton_->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    errorButton_->setAutoRaise(true);
    errorButton_->setObjectName(QStringLiteral("errorButton"));
    // At least the 350 pixels of its box and whatever room the row has beside: a status with its
    // time stamp stays on one line, and a longer one takes at most two lines, both in view.
    status_->setWordWrap(true);
    status_->setMinimumWidth(350);
    status_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Two line spacings but never below 20 pixels; with a 16-pixel spacing that is 32. Fixed, so a
    // long status never grows the row.
    status_->setFixedHeight(std::max(20, 2 * status_->fontMetrics().lineSpacing()));
    status_->setObjectName(QStringLiteral("statusLine"));
    state_->setObjectName(QStringLiteral("connectionState"));
    // The leading stretch and the status, both at factor 1, share the row's spare width equally.
    layout->addStretch(1);
    layout->addWidget(errorButton_);
    layout->addWidget(state_);
    layout->addWidget(status_, 1);
    connect(errorButton_, &QToolButton::clicked, this, [this] {
        // Errors are cleared before refresh() so the report and the button's colour show the reset
        // state.
        errors_.reset();
        homePage_.refreshConnection();
        refresh();
    });
    refresh();
}

QString ConnectionStatusRow::connectionStateText(bool mcuConnected, bool hostConnected) {
    if (mcuConnected) return QStringLiteral("Connected to MCU");
    if (hostConnected) return QStringLiteral("Connected to service");
    return QStringLiteral("Disconnected");
}

void ConnectionStatusRow::refresh() {
    // Any set flag, nonzero lost-byte count or nonempty message counts as an error held.
    const bool held = errors_.hasMessage || errors_.fwDataLost || errors_.serviceLostBytes != 0 ||
                      errors_.backendLostBytes != 0 || !errors_.message.isEmpty();
    const QString report = errorReportText(errors_, nowMs_());
    errorButton_->setToolTip(report);
    errorButton_->setAccessibleName(QStringLiteral("Errors"));
    errorButton_->setAccessibleDescription(report);
    // An empty style sheet marks the first refresh, when the style must be set even if held
    // matches showsErrors_.
    if (held != showsErrors_ || errorButton_->styleSheet().isEmpty()) {
        showsErrors_ = held;
        const QColor colour = held ? QColor(Qt::red) : QColor::fromRgba(colors_.textColor);
        // Held errors get a red button filled red; otherwise the theme's text colour on a
        // transparent background.
        errorButton_->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border-radius: 4px; }")
                                        .arg(colour.name(), held ? colour.name() : QStringLiteral("transparent")));
    }
    // A stateSource_ when set decides the shown state instead of the home page's flags.
    const ConnectionState shown =
        stateSource_ ? stateSource_() : ConnectionState{homePage_.mcuConnected, homePage_.hostConnected};
    state_->setText(connectionStateText(shown.mcuConnected, shown.hostConnected));
    state_->setAccessibleName(state_->text());
    status_->setText(QString::fromStdString(analysis_.statusText));
    status_->setAccessibleName(status_->text());
    // The bar's own background sits behind these texts, so they take the theme's text colour
    // rather than whatever palette they inherit.
    if (textColourShown_ != colors_.textColor) {
        textColourShown_ = colors_.textColor;
        const QString style = QStringLiteral("QLabel { color: %1; }").arg(QColor::fromRgba(colors_.textColor).name());
        state_->setStyleSheet(style);
        status_->setStyleSheet(style);
    }
}

}  // namespace vrlgui
