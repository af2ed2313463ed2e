/*
 * A stacked layout holds two forms and shows one of them. Outside generic-SPI mode it shows a
 * drop-down of rates; in that mode it shows a digits-only field beside a label of the actual and
 * recommended rates. refresh picks the form from the context and fills it from the device info.
 * Picks go to chooseRate and field commits go to modifySampleRate; both ask the settings
 * controller to set the rate, clear the current tab's zoom and repaint. fieldFormWasShown_ records
 * whether the field has been filled since the mode was entered.
 */
#include "gui/screens/analysis/settings/sample_rate_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QStackedLayout>

#include <limits>
#include <set>

#include "gui/backend/app/app_colors.h"
#include "gui/backend/connection/connection_model.h"
#include "gui/backend/device/device.h"
#include "gui/backend/results/number_text.h"
#include "gui/backend/settings/settings_controller.h"
#include "gui/screens/analysis/settings/setting_commits.h"
#include "gui/screens/controls/commit_line_edit.h"
#include "gui/screens/controls/drop_down_custom_widget.h"
#include "gui/screens/controls/notice_bar.h"

namespace vrlgui {

namespace {

// Items and the shown value use the same integer text, so a picked item parses back through
// parseInteger.
QString number(qint64 value) { return QString::fromStdString(integerText(value)); }

const QString kRateTooltip = QStringLiteral(
    "Maximum recommended sample rate for the Generic SPI module is calculated based on OSR and internal clock range. "
    "This is a theoretical approximative limit which doesn't take into account all factors.");
const QString kSavedText = QStringLiteral("Save sample rate succeded! Acquire new data for plot to be accurate!");
const QString kFailedText = QStringLiteral("Save sample rate failed!");

// The leakages follow the rate in generic-SPI mode: one per cent of it, in kHz.
double onePercentInKHz(int samplesPerSecond) { return samplesPerSecond * 0.01 / 1000; }

}  // namespace

SampleRateWidget::SampleRateWidget(AnalysisSettingsContext context, QWidget* parent)
    : QWidget(parent), context_(context) {
    forms_ = new QStackedLayout(this);
    forms_->setContentsMargins(0, 0, 0, 0);

    rates_ = new DropDownCustomWidget(100, 100, 20, this);
    rates_->setAccessibleName(QStringLiteral("Sample Rate (kSample/sec)"));
    // Assistive tools name a drop-down by its value: the description says what it is.
    rates_->setAccessibleDescription(QStringLiteral("Sample rate in kSample/sec"));
    rates_->setOnChanged([this](std::optional<QString> value) { chooseRate(value); });
    dropDownForm_ = new QWidget(this);
    auto* dropDownRow = new QHBoxLayout(dropDownForm_);
    dropDownRow->setContentsMargins(0, 0, 0, 0);
    dropDownRow->addWidget(rates_);
    dropDownRow->addStretch(1);
    forms_->addWidget(dropDownForm_);

    fieldForm_ = new QWidget(this);
    auto* fieldRow = new QHBoxLayout(fieldForm_);
    fieldRow->setContentsMargins(0, 0, 0, 0);
    fieldRow->setSpacing(4);
    field_ = new CommitLineEdit(fieldForm_);
    field_->setFixedSize(120, 30);
    field_->setAccessibleName(QStringLiteral("Sample rate (Sample/sec)"));
    field_->setInputMethodHints(Qt::ImhDigitsOnly);
    // Only digits or nothing pass, so the field never holds a sign, a point or an exponent.
    field_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("(\\d+)?")), field_));
    actual_ = new QLabel(fieldForm_);
    actual_->setFixedSize(150, 50);
    actual_->setToolTip(kRateTooltip);
    // The tooltip text doubles as the accessible name, so assistive tools read the explanation
    // too.
    actual_->setAccessibleName(kRateTooltip);
    fieldRow->addWidget(field_);
    fieldRow->addWidget(actual_);
    fieldRow->addStretch(1);
    forms_->addWidget(fieldForm_);
    connect(field_, &CommitLineEdit::committed, this, &SampleRateWidget::modifySampleRate);
    connect(field_, &CommitLineEdit::focusChanged, this, [this](bool) { context_.repaintMainPanel(); });

    refresh();
}

// The result runs over two lines: "Actual:" and the actual rate, then after a break "Max recom.:"
// and the low and high limits joined by a hyphen.
QString SampleRateWidget::actualRateText(int actualRate, int maxLow, int maxHigh) {
    return QStringLiteral("Actual:") + number(actualRate) + QStringLiteral(" \nMax recom.:") + number(maxLow) +
           QStringLiteral("-") + number(maxHigh);
}

void SampleRateWidget::showForm(QWidget* form) {
    // The hidden form takes no room, so the row is as high as the form it shows.
    for (QWidget* each : {dropDownForm_, fieldForm_}) {
        // An Ignored policy makes the layout disregard the hidden form's size hint.
        const auto policy = each == form ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        each->setSizePolicy(policy, policy);
    }
    // The layout switches only when the form differs, so most refreshes leave the shown form
    // untouched.
    if (forms_->currentWidget() != form) {
        forms_->setCurrentWidget(form);
    }
    // This tells the parent layout that the size hint has changed along with the policies.
    updateGeometry();
}

bool SampleRateWidget::fieldFormShown() const { return forms_->currentWidget() == fieldForm_; }

void SampleRateWidget::refresh() {
    const DeviceInfo& info = context_.device.info;
    const bool busy = context_.dataExchangeGoingOn();
    if (context_.genericSpi()) {
        // The field appears with the requested rate and keeps what the user typed afterwards.
        if (!fieldFormWasShown_) {
            field_->setText(number(info.requestedSampleRate));
            fieldFormWasShown_ = true;
        }
        showForm(fieldForm_);
        actual_->setText(actualRateText(info.sampleRate, info.maxSampleRateLow, info.maxSampleRateHigh));
        // The label's colour is set again on every refresh, so it follows the current text colour.
        actual_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(context_.colors.textColor).name()));
        field_->setEnabled(!busy);
        return;
    }
    // Leaving the mode clears the flag, so the next time the mode is entered the field is filled
    // with the requested rate again.
    fieldFormWasShown_ = false;
    showForm(dropDownForm_);
    // A board may run at a rate the part does not list (a part picked whose rates top below the
    // board's): the list then holds the rate in force too, so the drop-down is never blank.
    std::set<int> shown = info.sampleRateOptions;
    // std::set keeps the items sorted and free of duplicates. For example, options {500, 1000}
    // with a rate of 2000 give 500, 1000, 2000. A rate below 1 is not added.
    if (info.sampleRate >= 1) shown.insert(info.sampleRate);
    QStringList items;
    for (const int option : shown) {
        items.append(number(option));
    }
    const QColor border = QColor::fromRgba(context_.colors.textColor);
    rates_->setState(number(info.sampleRate), items, border, QColor::fromRgba(context_.colors.surfaceColor), border);
    rates_->setEnabled(!busy);
}

void SampleRateWidget::chooseRate(const std::optional<QString>& value) {
    if (refuseWhileBusy(context_, this)) {
        refresh();
        return;
    }
    const auto rate = parseInteger(value.value_or(QStringLiteral("1000")).toStdString());
    // A rate reaches the controller only if the parse succeeded and the value fits an int. A
    // failed parse and a refusal by the controller both show the failure notice.
    const bool fits = rate && *rate >= std::numeric_limits<int>::min() && *rate <= std::numeric_limits<int>::max();
    if (fits && context_.settingsController.setSampleRate(static_cast<int>(*rate))) {
        showSnackBar(this, kSavedText);
    } else {
        showSnackBar(this, kFailedText, true);
    }
    // The zoom is cleared and the panel repainted whether the save succeeded or not.
    context_.resetCurrentTabZoom();
    context_.repaintMainPanel();
}

void SampleRateWidget::modifySampleRate(const QString& text) {
    // The filter lets only digits through, so an empty text is the one that is no number.
    if (text.isEmpty()) {
        return;
    }
    const auto rate = parseInteger(text.toStdString());  // none: beyond 64 bits
    // A text beyond 64 bits counts as a change. With a requested rate of 1000, the text "1000" is
    // no change, so the busy check stays silent.
    const bool changes = !rate || *rate != context_.device.info.requestedSampleRate;
    if (context_.dataExchangeGoingOn()) {
        if (changes) {
            showSnackBar(this, QString::fromLatin1(kBusyRefusalText), true);
        }
        return;
    }
    // The validator admits no sign, so only the upper bound needs checking.
    const bool fits = rate && *rate <= std::numeric_limits<int>::max();
    if (!fits || !context_.settingsController.setSampleRate(static_cast<int>(*rate))) {
        showSnackBar(this, kFailedText);
    }
    // The leakages come from the device's sampleRate after the set call, not from the typed text.
    // For example, 100000 samples per second gives 100000 × 0.01 / 1000 = 1 kHz for both.
    const double leakage = onePercentInKHz(context_.device.info.sampleRate);
    context_.connectionModel.setDCLeakage(leakage);
    context_.connectionModel.setSpectralLeakage(leakage);
    context_.resetCurrentTabZoom();
    context_.repaintMainPanel();
}

}  // namespace vrlgui
