/*
 * A line edit for the SPI clock. It shows the stored rate once and puts the allowed range in its
 * tooltip. Each commit is parsed as one whole decimal number, and only values in the positive int
 * range are handed to the setter. The stored rate changes only when the setter accepts the value;
 * a refused value raises an error notice in the window.
 */
#include "gui/screens/controls/baud_rate_widget.h"

#include <QRegularExpressionValidator>

#include <charconv>
#include <cstdint>
#include <limits>

#include "gui/backend/settings/settings_model.h"
#include "gui/screens/controls/notice_bar.h"

namespace vrlgui {

namespace {

// An unset bound shows as "?", so a missing minimum with a maximum of 5000 gives "Baud rate should
// be between: ? and 5000".
QString numberText(std::optional<int> value) { return value ? QString::number(*value) : QStringLiteral("?"); }

}  // namespace

BaudRateWidget::BaudRateWidget(SettingsModel& settings, BaudSetter setBaudrate, std::function<void()> repaintMainPanel,
                               QWidget* parent)
    : CommitLineEdit(parent),
      settings_(settings),
      setBaudrate_(std::move(setBaudrate)),
      repaintMainPanel_(std::move(repaintMainPanel)) {
    setFixedSize(120, 30);
    setInputMethodHints(Qt::ImhDigitsOnly);
    // The validator lets only a run of digits, or nothing, be typed; no sign, space or separator
    // gets in.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^(\\d+)?")), this));
    // An unset stored rate leaves the field empty; the text is set only here and is never
    // refreshed from the settings afterwards.
    setText(settings_.spiBaudRate ? QString::number(*settings_.spiBaudRate) : QString());
    setToolTip(tooltipText(settings_));
    setAccessibleName(toolTip());
    connect(this, &CommitLineEdit::committed, this, &BaudRateWidget::modifyBR);
    connect(this, &CommitLineEdit::focusChanged, this, [this](bool) {
        if (repaintMainPanel_) {
            repaintMainPanel_();
        }
    });
}

QString BaudRateWidget::tooltipText(const SettingsModel& settings) {
    return QStringLiteral("Baud rate should be between: ") + numberText(settings.spiBaudMin) + QStringLiteral(" and ") +
           numberText(settings.spiBaudMax);
}

void BaudRateWidget::modifyBR(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    int64_t value = 0;
    // Parsing into a 64-bit integer lets values just above the int range be caught by the range
    // check below instead of wrapping; text beyond the 64-bit range fails here with
    // result_out_of_range.
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // Empty text, an overflow or trailing characters end the commit quietly: no notice is shown
    // and nothing is stored.
    if (bytes.isEmpty() || error != std::errc() || end != bytes.constData() + bytes.size()) {
        return;
    }
    // The library takes a positive 32-bit clock; anything else is refused before it is called.
    const bool accepted =
        value >= 1 && value <= std::numeric_limits<int>::max() && setBaudrate_ && setBaudrate_(static_cast<int>(value));
    // A missing setter counts as a refusal, so it also produces the failure notice.
    if (accepted) {
        settings_.spiBaudRate = static_cast<int>(value);
    } else {
        showSnackBar(this, QStringLiteral("Save baud rate failed!"), true);
    }
}

}  // namespace vrlgui
