#include "gui/screens/analysis/metrics_card.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>

#include "gui/backend/app/app_colors.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/device/device.h"
#include "gui/backend/metrics/metric_vocabulary.h"
#include "gui/backend/metrics/metrics_controller.h"
#include "gui/backend/metrics/metrics_model.h"
#include "gui/screens/controls/drop_down_custom_widget.h"

namespace vrlgui {

namespace {

const QString kRawOutputName = QStringLiteral("Digital Output(raw)");
const QString kFailedText = QStringLiteral("No metrics: the last analysis failed.");

QString analysisTitle(Analysis analysis) {
    return QStringLiteral("Metrics ") + QString::fromStdString(analysisStatusName(analysis));
}

Model modelOf(const QString& name) {
    const auto& names = modelByName();
    const auto it = names.find(name.toStdString());
    return it != names.end() ? it->second : Model::unknown;
}

// The units a drop-down offers; none when the metric has no list or exactly one unit.
std::optional<QStringList> unitChoices(Model model) {
    const auto& units = unitsByModel();
    const auto it = units.find(model);
    if (it == units.end() || it->second.size() == 1) {
        return std::nullopt;
    }
    QStringList items;
    for (const auto& unit : it->second) {
        items.append(QString::fromStdString(unit));
    }
    return items;
}

// What a screen reader says with a value: "Noise Floor in dBFS/bin", or the name alone.
QString valueDescription(const QString& name, const QString& unit) {
    return unit.isEmpty() ? name : name + QStringLiteral(" in ") + unit;
}

}  // namespace

MetricsCard::MetricsCard(Analysis analysis, MetricsModel& model, MetricsController& controller, const Device& device,
                         const AppColors& colors, HomePageController& homePage, QWidget* parent)
    : QScrollArea(parent),
      analysis_(analysis),
      model_(model),
      controller_(controller),
      device_(device),
      colors_(colors),
      homePage_(homePage) {
    setObjectName(QStringLiteral("metricsCard"));
    setAccessibleName(analysisTitle(analysis));
    setWidgetResizable(true);
    setFrameShape(QFrame::StyledPanel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("metricsBox"));
    body_ = box;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    // Above the rows, whose values are empty then, while the card's analysis failed: below them
    // it would lie under the scroll of a long card. Hidden, its row takes no room.
    failedMark_ = new QLabel(kFailedText, box);
    failedMark_->setObjectName(QStringLiteral("failedMark"));
    failedMark_->setFixedHeight(kRowHeight);
    failedMark_->hide();
    int index = 0;
    grid->addWidget(failedMark_, index++, 0, 1, 3, Qt::AlignLeft | Qt::AlignVCenter);
    for (const auto& [metric, unit] : metricsByAnalysis(analysis)) {
        (void)unit;
        const auto& names = reversedModelMap();
        const auto name = names.find(metric);
        addRow(grid, index++, name != names.end() ? QString::fromStdString(name->second) : QString());
    }
    // Three columns as wide as their widest cell; the spare room goes right and below.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(index, 1);
    setWidget(box);
    refresh();
}

void MetricsCard::addRow(QGridLayout* grid, int index, const QString& name) {
    Row row;
    row.name = name;
    row.nameLabel = new QLabel(name, body_);
    row.nameLabel->setFixedHeight(kRowHeight);
    grid->setRowMinimumHeight(index, kRowHeight);
    grid->addWidget(row.nameLabel, index, 0, Qt::AlignLeft | Qt::AlignVCenter);

    // The value label's text is what assistive tools read as its name; the name label labels it
    // (a label relation is found only between siblings, so the value cell is a layout, not a
    // widget) and the description adds the unit at each refresh.
    auto* valueRow = new QHBoxLayout;
    valueRow->setContentsMargins(0, 0, 0, 0);
    valueRow->setSpacing(0);
    row.value = new QLabel(body_);
    row.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.nameLabel->setBuddy(row.value);
    row.extraBits = new QLabel(body_);
    row.extraBits->setObjectName(QStringLiteral("extraBits"));
    row.extraBits->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row.extraBits->setHidden(name != kRawOutputName);
    if (name == kRawOutputName) {
        row.extraBits->setAccessibleDescription(name + QStringLiteral(", bits beyond the resolution"));
        rawRow_ = static_cast<int>(rows_.size());
        rawCell_ = valueRow;
    }
    valueRow->addStretch(1);
    valueRow->addWidget(row.value);
    valueRow->addWidget(row.extraBits);
    grid->addLayout(valueRow, index, 1, Qt::AlignRight | Qt::AlignVCenter);

    const Model model = modelOf(name);
    if (const auto choices = unitChoices(model)) {
        row.unitDropDown = new DropDownCustomWidget(100, 100, 20, body_);
        row.unitDropDown->setAccessibleName(name + QStringLiteral(" unit"));
        // Named by its current unit on Linux; the description says whose unit it is.
        row.unitDropDown->setAccessibleDescription(QStringLiteral("Unit of ") + name);
        row.unitDropDown->setOnChanged([this, name](std::optional<QString> unit) { changeUnit(name, unit); });
        grid->addWidget(row.unitDropDown, index, 2, Qt::AlignHCenter | Qt::AlignVCenter);
    } else {
        row.unitLabel = new QLabel(body_);
        row.unitLabel->setAlignment(Qt::AlignCenter);
        grid->addWidget(row.unitLabel, index, 2, Qt::AlignHCenter | Qt::AlignVCenter);
    }
    rows_.append(row);
}

void MetricsCard::refresh() {
    // The card's own analysis, whatever was selected last: its values and units are read below.
    model_.calculateOrGetValues(analysis_);
    const QColor text = QColor::fromRgba(colors_.textColor);
    const QColor extra = QColor::fromRgba(argb::blueGrey);
    // The border is the scroll area's own, so it frames the visible part of a long table.
    const QString style = QStringLiteral(
                              "QScrollArea#metricsCard { border: 1px solid %1; border-radius: 4px; } "
                              "QWidget#metricsBox { background: transparent; } "
                              "QWidget#metricsBox QLabel { color: %1; } "
                              "QWidget#metricsBox QLabel#extraBits { color: %2; } "
                              "QWidget#metricsBox QLabel#failedMark { color: %3; font-weight: bold; }")
                              .arg(text.name(), extra.name(), QColor(0xF4, 0x43, 0x36).name());
    if (styleSheet() != style) {
        setStyleSheet(style);
    }
    const bool failed = model_.failed();
    if (failedMark_->isHidden() == failed) {
        failedMark_->setVisible(failed);
        // The card may have been scrolled down to the last rows: the mark comes into view.
        if (failed) verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    }
    const int resolution = device_.info.resolution;
    for (Row& row : rows_) {
        const Model model = modelOf(row.name);
        const std::string unit = controller_.unitOf(analysis_, model);
        const QString value = QString::fromStdString(controller_.getValue(row.name.toStdString(), unit));
        if (row.name == kRawOutputName) {
            // The bits beyond the part's resolution stand apart in the second colour.
            const int within = resolution > 0 ? resolution : 0;
            row.value->setText(value.left(within));
            row.extraBits->setText(value.mid(within));
        } else {
            row.value->setText(value);
        }
        const QString unitText = QString::fromStdString(unit);
        const QString description = valueDescription(row.name, unitText);
        if (row.value->accessibleDescription() != description) row.value->setAccessibleDescription(description);
        if (row.unitDropDown) {
            row.unitDropDown->setState(unitText, *unitChoices(model), text, QColor::fromRgba(colors_.surfaceColor),
                                       text);
        } else if (row.unitLabel->text() != unitText) {
            row.unitLabel->setText(unitText);
        }
    }
    fitRawOutput();
}

bool MetricsCard::viewportEvent(QEvent* event) {
    // The room changes with the card's width and with its vertical scroll bar.
    if (event->type() == QEvent::Resize) fitRawOutput();
    return QScrollArea::viewportEvent(event);
}

void MetricsCard::fitRawOutput() {
    if (rawRow_ < 0 || rawRow_ >= rowCount() || fitting_) return;
    const Row& raw = rows_[rawRow_];
    QFont font = body_->font();
    const double normal = font.pointSizeF();
    if (!(normal > 0.0)) return;  // a font sized in pixels is left as it is
    // A new font can bring or take away a scroll bar, which resizes the viewport again.
    fitting_ = true;
    // From the card's own size down, so a wider card or a shorter value takes it back.
    for (double size = normal;; size -= kRawFontStep) {
        font.setPointSizeF(size);
        if (raw.value->font() != font) {
            raw.value->setFont(font);
            raw.extraBits->setFont(font);
        }
        // The table takes the labels' new widths only once their own cell has let go of the old.
        rawCell_->invalidate();
        const bool fits = body_->minimumSizeHint().width() <= viewport()->width();
        if (fits || size - kRawFontStep < kSmallestRawPointSize) break;
    }
    fitting_ = false;
}

void MetricsCard::changeUnit(const QString& displayName, const std::optional<QString>& unit) {
    controller_.setUnit(analysis_, modelOf(displayName), unit.value_or(QString()).toStdString());
    homePage_.refreshMainPanel();
}

QString MetricsCard::nameText(int row) const { return row >= 0 && row < rowCount() ? rows_[row].name : QString(); }

QString MetricsCard::valueText(int row) const {
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    return rows_[row].value->text() + rows_[row].extraBits->text();
}

QLabel* MetricsCard::valueLabel(int row) const { return row >= 0 && row < rowCount() ? rows_[row].value : nullptr; }

QLabel* MetricsCard::extraBitsLabel(int row) const {
    return row >= 0 && row < rowCount() ? rows_[row].extraBits : nullptr;
}

QString MetricsCard::unitText(int row) const {
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    const Row& r = rows_[row];
    return r.unitDropDown ? r.unitDropDown->value().value_or(QString()) : r.unitLabel->text();
}

DropDownCustomWidget* MetricsCard::unitDropDown(int row) const {
    return row >= 0 && row < rowCount() ? rows_[row].unitDropDown : nullptr;
}

}  // namespace vrlgui
