/*
 * Builds the ribbon's three checkable buttons and keeps them in step with the home page
 * controller's visibility flags. A user's toggle reaches the controller through the toggled
 * signal, which flips the matching flag only when it differs from the button's new state. refresh
 * copies the flags back onto the buttons with signals blocked, so a repaint never re-enters the
 * toggle handlers. The register view toggle also checks the data-exchange callback and, once the
 * view is shown, asks for the register fields to be refreshed.
 */
#include "gui/screens/mainwindow/ribbon.h"

#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/backend/app/home_page_controller.h"

namespace vrlgui {

namespace {

QToolButton* makeButton(QWidget* parent, const QString& tooltip, QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(parent);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(36, 36);
    button->setCheckable(true);
    button->setAutoRaise(true);
    return button;
}

// Sets the check without emitting toggled, so the handlers connected in the constructor see only
// the user's changes.
void showChecked(QToolButton* button, bool checked) {
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

}  // namespace

Ribbon::Ribbon(HomePageController& homePage, std::function<bool()> dataExchangeRunning,
               std::function<void()> refreshRegisterFields, QWidget* parent)
    : QWidget(parent),
      homePage_(homePage),
      dataExchangeRunning_(std::move(dataExchangeRunning)),
      refreshRegisterFields_(std::move(refreshRegisterFields)) {
    setObjectName(QStringLiteral("ribbon"));
    setAccessibleName(QStringLiteral("Ribbon"));
    setFixedWidth(40);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 4, 2, 4);
    settings_ = makeButton(this, QStringLiteral("Settings"), QStyle::SP_FileDialogDetailedView);
    registerView_ = makeButton(this, QStringLiteral("Register View"), QStyle::SP_FileDialogListView);
    results_ = makeButton(this, QStringLiteral("Results"), QStyle::SP_FileDialogInfoView);
    for (QToolButton* button : {settings_, registerView_, results_}) {
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    // With 4-pixel margins at top and bottom and three 36-pixel buttons, the spacing set below is
    // (200 - 8 - 108) / 2 = 42, and this stretch keeps the group at the top.
    layout->addStretch(1);
    // The buttons are spread over the bar's top 200 pixels.
    layout->setSpacing((200 - 8 - 3 * 36) / 2);
    // The checked state is what the user asks for, whether by a click, a key or an assistive
    // tool's toggle action; the repaint's own updates are blocked and never reach here.
    connect(settings_, &QToolButton::toggled, this, [this](bool shown) {
        // Comparing first makes a toggle that already matches the controller do nothing, so the
        // flag is never flipped twice.
        if (shown != homePage_.settingsVisible) homePage_.toggleVisibleSettings();
    });
    connect(registerView_, &QToolButton::toggled, this, &Ribbon::showRegisterView);
    connect(results_, &QToolButton::toggled, this, [this](bool shown) {
        if (shown != homePage_.metricsVisible) homePage_.toggleVisibleMetrics();
    });
}

void Ribbon::showRegisterView(bool shown) {
    if (shown == homePage_.registerViewVisible) return;
    // The button is disabled during a data exchange, but one may have started since the repaint.
    if (dataExchangeRunning_ && dataExchangeRunning_()) {
        // Puts the button back to the controller's state without re-entering this method.
        showChecked(registerView_, homePage_.registerViewVisible);
        return;
    }
    homePage_.toggleVisibleRegisterView();
    if (homePage_.registerViewVisible && refreshRegisterFields_) {
        refreshRegisterFields_();
    }
}

void Ribbon::refresh(const RibbonState& state) {
    registerView_->setVisible(state.hasRegisters);
    registerView_->setEnabled(!state.dataExchangeRunning);
    results_->setVisible(state.isAdc);
    showChecked(settings_, homePage_.settingsVisible);
    showChecked(registerView_, homePage_.registerViewVisible);
    showChecked(results_, homePage_.metricsVisible);
}

}  // namespace vrlgui
