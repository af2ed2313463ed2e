// The metrics card of an analysis tab: one row per metric with its name, its value and its unit,
// a drop-down where the metric offers a choice of units. The raw digital output shows the bits
// beyond the part's resolution in a second colour, in a smaller font where a wide part's bits do
// not fit the card otherwise. A refresh recomputes the values of the selected analysis and reads
// everything from the metrics model and controller.
#pragma once

#include <QList>
#include <QScrollArea>
#include <QString>

#include <optional>

#include "gui/backend/analysis/analysis_kind.h"

class QGridLayout;
class QLabel;
class QLayout;

namespace vrlgui {

class AppColors;
class Device;
class DropDownCustomWidget;
class HomePageController;
class MetricsController;
class MetricsModel;

class MetricsCard : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 32;
    // The raw output's font shrinks in these steps, to no less than this size, to fit the card.
    static constexpr double kRawFontStep = 0.5;
    static constexpr double kSmallestRawPointSize = 6.0;

    MetricsCard(Analysis analysis, MetricsModel& model, MetricsController& controller, const Device& device,
                const AppColors& colors, HomePageController& homePage, QWidget* parent = nullptr);

    void refresh();
    // A pick in a unit drop-down; none stands for "".
    void changeUnit(const QString& displayName, const std::optional<QString>& unit);

    Analysis analysis() const { return analysis_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    QString nameText(int row) const;
    // The whole value text; for the raw digital output both parts joined.
    QString valueText(int row) const;
    // The parts of the raw digital output: within and beyond the resolution.
    QLabel* valueLabel(int row) const;
    QLabel* extraBitsLabel(int row) const;
    // The unit shown as text, or the drop-down's value.
    QString unitText(int row) const;
    DropDownCustomWidget* unitDropDown(int row) const;
    // Shown while the card's analysis failed: its values are empty then.
    QLabel* failedMark() const { return failedMark_; }

protected:
    bool viewportEvent(QEvent* event) override;

private:
    struct Row {
        QString name;
        QLabel* nameLabel = nullptr;
        QLabel* value = nullptr;
        QLabel* extraBits = nullptr;
        QLabel* unitLabel = nullptr;
        DropDownCustomWidget* unitDropDown = nullptr;
    };

    void addRow(QGridLayout* grid, int index, const QString& name);
    void fitRawOutput();

    Analysis analysis_;
    MetricsModel& model_;
    MetricsController& controller_;
    const Device& device_;
    const AppColors& colors_;
    HomePageController& homePage_;
    QWidget* body_;
    QList<Row> rows_;
    int rawRow_ = -1;
    QLayout* rawCell_ = nullptr;  // the raw output's two labels side by side
    QLabel* failedMark_ = nullptr;
    bool fitting_ = false;
};

}  // namespace vrlgui
