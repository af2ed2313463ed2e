// The 120 x 30 number field of the analysis settings: an optional leading minus, digits with at
// most one point and four decimals, no exponent. The minus is kept so that a typed negative
// reaches the owner's check instead of becoming its positive. A refresh shows the stored
// value as its shortest decimal text unless the user is editing the field; every commit hands on
// the text's value, and a text that is no number (empty, a lone point or minus) hands on nothing.
#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "gui/screens/controls/commit_line_edit.h"

namespace vrlgui {

class DecimalField : public CommitLineEdit {
    Q_OBJECT

public:
    using ValueHandler = std::function<void(double)>;

    DecimalField(const QString& name, ValueHandler onValue, QWidget* parent = nullptr);

    void showValue(double value);

    // The value of a committed text; none for a text that is no number.
    static std::optional<double> parse(const QString& text);
    // "4.096" for 4.096, "2.0" for 2.
    static QString valueText(double value);

private:
    ValueHandler onValue_;
};

}  // namespace vrlgui
