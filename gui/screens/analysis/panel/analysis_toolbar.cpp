/*
 * Builds the three acquisition buttons, wires their clicks to the panel state's actions and keeps
 * their icons, tooltips and enabled states in step with each AnalysisToolbarState given to
 * refresh. The play and stop icons are taken from the current style and taken again on every style
 * change. showsStop_ remembers which of the two the continuous button shows, so refresh swaps the
 * icon only when the continuous flag flips.
 */
#include "gui/screens/analysis/panel/analysis_toolbar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

#include "gui/screens/analysis/panel/analysis_panel_state.h"
#include "gui/screens/analysis/panel/panel_texts.h"

namespace vrlgui {

namespace {

QToolButton* makeButton(QWidget* parent, const QString& name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIconSize(QSize(AnalysisToolbar::kIconSize, AnalysisToolbar::kIconSize));
    button->setAutoRaise(true);
    return button;
}

// Tooltip and accessible name are written only when the text differs, so a refresh that repeats
// the same texts sets nothing.
void setTip(QToolButton* button, const QString& tip) {
    if (button->toolTip() != tip) {
        button->setToolTip(tip);
        button->setAccessibleName(tip);
    }
}

}  // namespace

AnalysisToolbar::AnalysisToolbar(AnalysisPanelState& actions, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("analysisToolbar"));
    continuous_ = makeButton(this, QStringLiteral("continuousButton"));
    single_ = makeButton(this, QStringLiteral("singleButton"));
    save_ = makeButton(this, QStringLiteral("saveButton"));
    takeStyleIcons();
    setTip(single_, QStringLiteral("Single acquisition"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(continuous_);
    layout->addWidget(single_);
    layout->addWidget(save_);
    layout->addStretch(1);
    connect(continuous_, &QToolButton::clicked, &actions, &AnalysisPanelState::continuousAcquisition);
    connect(single_, &QToolButton::clicked, &actions, &AnalysisPanelState::singleAcquisition);
    connect(save_, &QToolButton::clicked, &actions, &AnalysisPanelState::save);
    // showsStop_ starts empty, so this first refresh with a default state always sets the play
    // icon and the start tooltip and enables all three buttons.
    refresh({});
}

void AnalysisToolbar::takeStyleIcons() {
    playIcon_ = style()->standardIcon(QStyle::SP_MediaPlay);
    stopIcon_ = style()->standardIcon(QStyle::SP_MediaStop);
    single_->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    save_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // Before the first refresh showsStop_ is empty and the continuous button gets no icon here;
    // after it, the button gets the new style's version of the icon it showed.
    if (showsStop_) continuous_->setIcon(*showsStop_ ? stopIcon_ : playIcon_);
}

void AnalysisToolbar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The null check skips a style change that reaches the widget before the buttons exist.
    if (event->type() == QEvent::StyleChange && continuous_ != nullptr) takeStyleIcons();
}

void AnalysisToolbar::refresh(const AnalysisToolbarState& state) {
    if (showsStop_ != state.continuous) {
        showsStop_ = state.continuous;
        continuous_->setIcon(state.continuous ? stopIcon_ : playIcon_);
    }
    setTip(continuous_, continuousButtonTooltip(state.continuous));
    // The continuous button stays enabled during its own acquisition so that it can stop it;
    // single is disabled during any exchange, continuous included.
    continuous_->setEnabled(!state.exchangeWithoutContinuous);
    single_->setEnabled(!state.exchange);
    save_->setEnabled(!state.recording);
    setTip(save_, state.saveTooltip);
}

}  // namespace vrlgui
