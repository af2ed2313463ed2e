#include "gui/screens/analysis/panel/analysis_toolbar.h"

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
    single_->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    setTip(single_, QStringLiteral("Single acquisition"));
    save_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(continuous_);
    layout->addWidget(single_);
    layout->addWidget(save_);
    layout->addStretch(1);
    connect(continuous_, &QToolButton::clicked, &actions, &AnalysisPanelState::continuousAcquisition);
    connect(single_, &QToolButton::clicked, &actions, &AnalysisPanelState::singleAcquisition);
    connect(save_, &QToolButton::clicked, &actions, &AnalysisPanelState::save);
    refresh({});
}

void AnalysisToolbar::refresh(const AnalysisToolbarState& state) {
    continuous_->setIcon(style()->standardIcon(state.continuous ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    setTip(continuous_, continuousButtonTooltip(state.continuous));
    continuous_->setEnabled(!state.exchangeWithoutContinuous);
    single_->setEnabled(!state.exchange);
    save_->setEnabled(!state.recording);
    setTip(save_, state.saveTooltip);
}

}  // namespace vrlgui
