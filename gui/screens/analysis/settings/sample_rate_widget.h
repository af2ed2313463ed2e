// The sample-rate control of the analysis settings. Outside the generic-SPI mode it is a drop-down
// of the part's rates in ksps; in that mode a field for the rate in samples per second beside the
// actual and the maximum recommended rates. The field takes the requested rate when it appears,
// so a typed but uncommitted rate survives refreshes.
#pragma once

#include <QWidget>

#include <optional>

#include "gui/screens/analysis/settings/analysis_settings_context.h"

class QLabel;
class QStackedLayout;

namespace vrlgui {

class CommitLineEdit;
class DropDownCustomWidget;

class SampleRateWidget : public QWidget {
    Q_OBJECT

public:
    explicit SampleRateWidget(AnalysisSettingsContext context, QWidget* parent = nullptr);

    void refresh();
    // A pick in the drop-down; none stands for 1000.
    void chooseRate(const std::optional<QString>& value);
    // A commit of the field form.
    void modifySampleRate(const QString& text);

    bool fieldFormShown() const;
    DropDownCustomWidget* rateDropDown() const { return rates_; }
    CommitLineEdit* rateField() const { return field_; }
    QLabel* actualRateLabel() const { return actual_; }

    static QString actualRateText(int actualRate, int maxLow, int maxHigh);

private:
    AnalysisSettingsContext context_;
    QStackedLayout* forms_;
    DropDownCustomWidget* rates_;
    QWidget* fieldForm_;
    CommitLineEdit* field_;
    QLabel* actual_;
    bool fieldFormWasShown_ = false;
};

}  // namespace vrlgui
