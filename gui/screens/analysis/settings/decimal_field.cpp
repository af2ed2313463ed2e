#include "gui/screens/analysis/settings/decimal_field.h"

#include <QRegularExpressionValidator>

#include "gui/backend/results/number_text.h"

namespace vrlgui {

DecimalField::DecimalField(const QString& name, ValueHandler onValue, QWidget* parent)
    : CommitLineEdit(parent), onValue_(std::move(onValue)) {
    setFixedSize(120, 30);
    setAccessibleName(name);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The validator matches the whole text, so a keystroke that would break the pattern (a sign
    // after the start, a letter, a fifth decimal, a second point) is dropped.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?(\\d+)?\\.?\\d{0,4}")), this));
    connect(this, &CommitLineEdit::committed, this, [this](const QString& text) {
        if (const auto value = parse(text); value && onValue_) {
            onValue_(*value);
        }
    });
}

void DecimalField::showValue(double value) { setShownText(valueText(value)); }

std::optional<double> DecimalField::parse(const QString& text) {
    QByteArray bytes = text.toLatin1();
    const bool negative = bytes.startsWith('-');
    if (negative) {
        bytes.remove(0, 1);
    }
    // The filter lets through ".5" and "5.", which read as numbers; a lone point does not.
    if (bytes.isEmpty() || bytes == ".") {
        return std::nullopt;
    }
    QByteArray normalised = bytes;
    if (normalised.startsWith('.')) {
        normalised.prepend('0');
    }
    if (normalised.endsWith('.')) {
        normalised.append('0');
    }
    for (const char c : normalised) {
        if ((c < '0' || c > '9') && c != '.') {
            return std::nullopt;
        }
    }
    const std::optional<double> value =
        parseDouble(std::string_view(normalised.constData(), static_cast<size_t>(normalised.size())));
    if (!value) {
        return std::nullopt;
    }
    return negative ? -*value : *value;
}

QString DecimalField::valueText(double value) { return QString::fromStdString(doubleText(value)); }

}  // namespace vrlgui
