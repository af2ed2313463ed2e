#include "gui/screens/analysis/panel/zoom_mode_row.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>

#include "gui/screens/analysis/panel/analysis_panel_state.h"
#include "gui/screens/analysis/panel/zoom_mode_icons.h"

namespace vrlgui {

namespace {

QToolButton* makeButton(QWidget* parent, const QString& name, const QString& shortName, const QString& tooltip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setAccessibleName(shortName);
    button->setIconSize(QSize(ZoomModeRow::kIconSize, ZoomModeRow::kIconSize));
    button->setFixedSize(ZoomModeRow::kIconSize, ZoomModeRow::kIconSize);
    button->setCheckable(true);
    button->setAutoRaise(true);
    return button;
}

void showChecked(QToolButton* button, bool on) {
    const QSignalBlocker blocker(button);
    button->setChecked(on);
}

}  // namespace

ZoomModeRow::ZoomModeRow(AnalysisPanelState& actions, const QString& helpText, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("zoomModeRow"));
    setFixedSize(250, kIconSize);
    autoscale_ = makeButton(this, QStringLiteral("autoscaleButton"), QStringLiteral("Autoscale Y axis!"),
                            QStringLiteral("Autoscale Y axis!"));
    horizontal_ = makeButton(this, QStringLiteral("horizontalZoomButton"), QStringLiteral("This is horizontal zoom!"),
                             QStringLiteral("This is horizontal zoom!\n") + helpText);
    vertical_ = makeButton(this, QStringLiteral("verticalZoomButton"), QStringLiteral("This is vertical zoom!"),
                           QStringLiteral("This is vertical zoom!\n") + helpText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(autoscale_);
    layout->addWidget(horizontal_);
    layout->addWidget(vertical_);
    layout->addStretch(1);
    // The buttons act on their checked state, so a click, a key and an assistive tool's toggle
    // do the same; the refresh's own updates are blocked.
    connect(autoscale_, &QToolButton::toggled, &actions, &AnalysisPanelState::setAutoscale);
    // Exactly one zoom mode is on: the group unchecks the other button, and only the button that
    // comes on acts.
    zoomModes_ = new QButtonGroup(this);
    zoomModes_->setExclusive(true);
    zoomModes_->addButton(horizontal_);
    zoomModes_->addButton(vertical_);
    connect(zoomModes_, &QButtonGroup::buttonToggled, &actions, [this, &actions](QAbstractButton* button, bool on) {
        if (on) actions.setZoomMode(button == horizontal_);
    });
}

void ZoomModeRow::refresh(bool autoscale, bool horizontalZoom, const QColor& text, const QColor& highlight) {
    if (text != textShown_ || highlight != highlightShown_) {
        textShown_ = text;
        highlightShown_ = highlight;
        autoscale_->setIcon(autoscaleIcon(text));
        horizontal_->setIcon(horizontalZoomIcon(text));
        vertical_->setIcon(verticalZoomIcon(text));
        setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 6px; padding: 0px; }"
                                     "QToolButton:checked { background: %1; }")
                          .arg(highlight.name()));
    }
    showChecked(autoscale_, autoscale);
    // Checking one mode unchecks the other through the group, whose signals are held too.
    const QSignalBlocker blocker(zoomModes_);
    showChecked(horizontalZoom ? horizontal_ : vertical_, true);
}

}  // namespace vrlgui
