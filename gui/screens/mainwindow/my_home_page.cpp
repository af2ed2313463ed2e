/*
 * Builds the home page: the ribbon, a side column with the settings and register panels, the
 * screenshot frame holding the main panel, and below them the connection bar or its show button.
 * Connection services left unset are filled from the context before any member uses them. refresh,
 * run once at construction and again on each refreshed signal of the home page controller, reads
 * the controller's visibility flags and the device and brings the theme, ribbon, side panels,
 * settings view, main panel and connection view in line with them. The main panel is rebuilt only
 * when its kind changes, its object name marking the kind; otherwise it is refreshed in place.
 */
#include "gui/screens/mainwindow/my_home_page.h"

#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "gui/backend/app/app_context.h"
#include "gui/backend/app/app_titles.h"
#include "gui/screens/analysis/panel/analysis_panel.h"
#include "gui/screens/analysis/panel/analysis_panel_context_of.h"
#include "gui/screens/analysis/panel/analysis_tab_handler.h"
#include "gui/screens/connection/connection_status_row.h"
#include "gui/screens/connection/connection_view.h"
#include "gui/screens/controls/focus_mark.h"
#include "gui/screens/dac/dac_panel_mount.h"
#include "gui/screens/mainwindow/app_theme.h"
#include "gui/screens/mainwindow/ribbon.h"
#include "gui/screens/mainwindow/ui_menu.h"
#include "gui/screens/registers/register_view.h"
#include "gui/screens/settings/settings_view.h"

namespace vrlgui {

namespace {

void fillWith(QWidget* widget, uint32_t argbColor) {
    // Only the background is the widget's own; texts follow the theme's palette.
    QPalette palette;
    // With an empty resolve mask only the Window colour set next counts as the widget's own.
    palette.setResolveMask(0);
    palette.setColor(QPalette::Window, QColor::fromRgba(argbColor));
    widget->setPalette(palette);
    // Without auto fill the Window colour would not be painted behind the widget.
    widget->setAutoFillBackground(true);
}

// Unset connection services read the program's own connection controller and registers.
HomePageServices withContextDefaults(HomePageServices services, AppContext& context) {
    // Each default lambda holds the context by reference, so the context must outlive the page.
    if (!services.isDataExchGoingOn) {
        services.isDataExchGoingOn = [&context] { return context.connectionController.isDataExchGoingOn(); };
    }
    if (!services.fwMode) {
        services.fwMode = [&context] { return context.connectionController.fwMode; };
    }
    if (!services.refreshRegisterFields) {
        services.refreshRegisterFields = [&context] { context.registerController.refreshRegisterFields(); };
    }
    return services;
}

// A side panel that asks for its full width and takes less when the window has less room.
class SidePanel : public QWidget {
public:
    // The layout can still squeeze the panel below its hint, down to its least size, when the
    // window is narrow.
    SidePanel(int width, QWidget* parent) : QWidget(parent), width_(width) { setMaximumWidth(width); }
    QSize sizeHint() const override { return {width_, QWidget::sizeHint().height()}; }

private:
    int width_;
};

}  // namespace

MyHomePage::MyHomePage(AppContext& context, HomePageServices services, QMenuBar* menuBar, QWidget* parent)
    : QWidget(parent),
      context_(context),
      services_(withContextDefaults(std::move(services), context)),
      title_(homePageTitle(context.version)),
      menuBar_(menuBar) {
    setObjectName(QStringLiteral("homePage"));
    // The page's title has a title bar of zero height: named for assistive tools, never drawn.
    setAccessibleName(title_);

    // Both callbacks read the services at call time, so they see the defaults filled in above.
    ribbon_ = new Ribbon(
        context_.homePageController, [this] { return isDataExchangeRunning(); },
        [this] { services_.refreshRegisterFields(); }, this);
    sidePanels_ = new QWidget(this);
    sidePanels_->setObjectName(QStringLiteral("sidePanels"));
    registerPanel_ = new SidePanel(kRegisterPanelWidth, sidePanels_);
    registerPanel_->setObjectName(QStringLiteral("registerPanel"));
    registerPanel_->setAccessibleName(QStringLiteral("Register View"));
    // The layout is made on the panel here and fetched with layout() just below.
    new QVBoxLayout(registerPanel_);
    registerView_ =
        new RegisterView(RegisterViewContext{context_.device, context_.registerController, context_.homePageController,
                                             context_.appColors, [this] { return services_.isDataExchGoingOn(); }},
                         registerPanel_);
    registerPanel_->layout()->addWidget(registerView_);
    settingsPanel_ = new SidePanel(kSettingsPanelWidth, sidePanels_);
    settingsPanel_->setObjectName(QStringLiteral("settingsPanel"));
    // The filter refits the settings height whenever the panel is resized, since a new width
    // changes how its rows wrap.
    settingsPanel_->installEventFilter(this);
    auto* settingsLayout = new QVBoxLayout(settingsPanel_);
    // Narrow side margins: beside the registers at 1280 pixels the rows just fit.
    settingsLayout->setContentsMargins(2, 4, 2, 4);
    auto* sideLayout = new QVBoxLayout(sidePanels_);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(0);
    // With stretch 0 and 1 the registers take whatever height the settings leave.
    sideLayout->addWidget(settingsPanel_, 0);
    sideLayout->addWidget(registerPanel_, 1);
    screenshotFrame_ = new QFrame(this);
    screenshotFrame_->setObjectName(QStringLiteral("screenshotFrame"));
    auto* frameLayout = new QVBoxLayout(screenshotFrame_);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    connectionBar_ = new QWidget(this);
    connectionBar_->setObjectName(QStringLiteral("connectionBar"));
    connectionBar_->setAccessibleName(QStringLiteral("Connection"));
    connectionBar_->setFixedHeight(80);
    showConnection_ = new QToolButton(this);
    showConnection_->setArrowType(Qt::UpArrow);
    showConnection_->setToolTip(QStringLiteral("Show Connection View"));
    showConnection_->setAccessibleName(showConnection_->toolTip());
    ConnectionViewServices connectionServices;
    // With an empty prefix the folder above the program's own is used; cleanPath folds the "..",
    // so a program in /opt/app/bin gives /opt/app.
    connectionServices.installPrefix =
        services_.installPrefix.isEmpty()
            ? QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."))
            : services_.installPrefix;
    // Without a clock the connection view keeps its own notion of now.
    if (services_.utcClock) {
        connectionServices.nowMs = [clock = services_.utcClock] {
            // The clock's time point becomes milliseconds since its epoch.
            return qint64{std::chrono::duration_cast<std::chrono::milliseconds>(clock().time_since_epoch()).count()};
        };
    }
    connectionView_ = new ConnectionView(
        ConnectionViewModels{context_.connectionModel, context_.connectionController, context_.settingsModel,
                             context_.device, context_.genericComm, context_.errors, context_.analysisModel,
                             context_.analysisController, context_.chartController, context_.homePageController,
                             context_.appColors},
        std::move(connectionServices), connectionBar_);
    // The hide button lives in the connection view; the show button below toggles the same
    // controller flag, and the controller's refresh signal then swaps the two.
    hideConnection_ = connectionView_->hideButton();
    statusRow_ = connectionView_->statusRow();
    auto* barLayout = new QVBoxLayout(connectionBar_);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(connectionView_);
    connect(showConnection_, &QToolButton::clicked, this,
            [this] { context_.homePageController.toggleVisibleConnectionView(); });

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(ribbon_);
    row->addWidget(sidePanels_);
    // The screenshot frame takes all width the ribbon and side column leave.
    row->addWidget(screenshotFrame_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(row, 1);
    layout->addWidget(connectionBar_);
    layout->addWidget(showConnection_, 0, Qt::AlignHCenter);

    // The menu takes the screenshot frame, so it is made after the frame exists.
    menu_ = new UIMenu(context_, services_, menuBar_, screenshotFrame_, this);
    focusMark_ = new FocusMark(this);
    // Connected before the first refresh so that later controller changes reach the page.
    connect(&context_.homePageController, &HomePageController::refreshed, this, &MyHomePage::refresh);
    refresh();
}

bool MyHomePage::isDataExchangeRunning() const { return services_.isDataExchGoingOn(); }

void MyHomePage::refresh() {
    HomePageController& home = context_.homePageController;
    const DeviceType type = context_.device.info.family.deviceType;
    // A part whose map gave no registers has nothing for the panel to show.
    const bool hasRegisters = services_.hasRegisters
                                  ? services_.hasRegisters()
                                  : context_.genericComm.hasRegisters() && !context_.device.registerAddresses.isEmpty();
    // The panel lives only with its registers: another board, Offline, a disconnect or a lost
    // service take them away, and the ribbon's button to close the panel with them.
    if (home.registerViewVisible && !hasRegisters) home.closeVisibleRegisterView();
    refreshTheme();
    // The ribbon gets whether registers exist, whether the part is not a DAC, and whether an
    // exchange runs; the register view may have just been closed above.
    ribbon_->refresh(RibbonState{hasRegisters, type != DeviceType::mdt_DAC, isDataExchangeRunning()});
    registerPanel_->setVisible(home.registerViewVisible);
    // The side column hides only when both of its panels are hidden.
    sidePanels_->setVisible(home.registerViewVisible || home.settingsVisible);
    if (home.registerViewVisible) registerView_->refresh();
    // While a data exchange runs the register panel stays on screen but takes no pointer input.
    registerPanel_->setAttribute(Qt::WA_TransparentForMouseEvents, isDataExchangeRunning());
    // Settings follow the register flag, since their height depends on whether the registers share
    // the column.
    refreshSettingsPanel();
    refreshMainPanel();
    connectionBar_->setVisible(home.connectionViewVisible);
    showConnection_->setVisible(!home.connectionViewVisible);
    connectionView_->refresh();
}

void MyHomePage::refreshSettingsPanel() {
    const bool visible = context_.homePageController.settingsVisible;
    settingsPanel_->setVisible(visible);
    // The panel is made when shown and dropped when hidden.
    if (visible && settingsView_ == nullptr) {
        settingsView_ =
            new SettingsView(context_.settingsModel, context_.appColors, context_.homePageController, settingsPanel_);
        settingsPanel_->layout()->addWidget(settingsView_);
    } else if (!visible && settingsView_ != nullptr) {
        delete settingsView_;
        settingsView_ = nullptr;
    }
    if (settingsView_ != nullptr) {
        settingsView_->refresh();
    }
    // Run after each create or delete, since the height rule depends on whether a view exists.
    fitSettingsHeight();
}

bool MyHomePage::eventFilter(QObject* watched, QEvent* event) {
    // Only the settings panel's resizes matter; the event still goes on to its usual handling.
    if (watched == settingsPanel_ && event->type() == QEvent::Resize) fitSettingsHeight();
    return QWidget::eventFilter(watched, event);
}

void MyHomePage::fitSettingsHeight() {
    // Above the registers the settings take the height of their rows, as wrapped at the column's
    // width, and leave the rest to the registers; alone they take the whole column.
    if (settingsView_ == nullptr || !context_.homePageController.registerViewVisible) {
        // A limit is reset only when one is set, so repeated calls cause no needless layout work.
        if (settingsPanel_->maximumHeight() != QWIDGETSIZE_MAX) {
            settingsPanel_->setMinimumHeight(0);
            settingsPanel_->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        return;
    }
    // Only the rows' sizes are used: with margins 2 and 4 and a frame width of 1, a 300-pixel
    // panel leaves 294 for the rows; if they need 400 at that width and at least 380, the panel
    // becomes 400 + 2 + 8 = 410 high.
    const QWidget* rows = settingsView_->widget();
    const QMargins margins = settingsPanel_->layout()->contentsMargins();
    const int frame = 2 * settingsView_->frameWidth();
    const int least = rows->minimumSizeHint().width();
    const int width = settingsPanel_->width() - margins.left() - margins.right() - frame;
    // The scroll area gives the rows no less than their least height, whatever their width.
    int height =
        std::max(rows->minimumSizeHint().height(),
                 rows->hasHeightForWidth() ? rows->heightForWidth(std::max(width, least)) : rows->sizeHint().height());
    // Rows wider than the column bring a horizontal scroll bar, whose height is added on top.
    if (width < least) height += settingsView_->horizontalScrollBar()->sizeHint().height();
    height += frame + margins.top() + margins.bottom();
    // A matching fixed height is left alone, so the resize that setting it causes does not set it
    // again.
    if (settingsPanel_->minimumHeight() != height || settingsPanel_->maximumHeight() != height) {
        settingsPanel_->setFixedHeight(height);
    }
}

void MyHomePage::refreshMainPanel() {
    QString kind;
    // Firmware mode wins over the part type, giving a plain empty panel.
    if (services_.fwMode()) {
        kind = QStringLiteral("emptyPanel");
    } else if (context_.device.info.family.deviceType == DeviceType::mdt_DAC) {
        kind = QStringLiteral("dacPanel");
    } else {
        kind = QStringLiteral("analysisPanel");
    }
    if (mainPanel_ != nullptr && mainPanel_->objectName() == kind) {
        // A panel of the same kind is refreshed in place; refreshDacPanel does nothing for the
        // empty panel.
        if (auto* analysisPanel = qobject_cast<AnalysisPanel*>(mainPanel_)) {
            analysisPanel->refresh();
        } else {
            refreshDacPanel(mainPanel_);
        }
        return;
    }
    // Deleting null is harmless on the first call, when no panel exists yet.
    delete mainPanel_;
    if (kind == QStringLiteral("analysisPanel")) {
        const AnalysisPanelContext panelContext =
            analysisPanelContextOf(context_, services_.saveToDownloads, services_.utcClock);
        // The tab callback holds its own copy of the context it was made with.
        mainPanel_ = new AnalysisPanel(
            panelContext, [panelContext](int index) { tapTab(panelContext, index); }, screenshotFrame_);
    } else if (kind == QStringLiteral("dacPanel")) {
        mainPanel_ = makeDacPanel(
            context_, [this] { return isDataExchangeRunning(); }, screenshotFrame_);
    } else {
        mainPanel_ = new QWidget(screenshotFrame_);
    }
    // This name is what the next call compares with kind, and the first match check above relies
    // on it.
    mainPanel_->setObjectName(kind);
    screenshotFrame_->layout()->addWidget(mainPanel_);
}

void MyHomePage::refreshTheme() {
    const HomePageController& home = context_.homePageController;
    // Nothing is redone unless the theme or the background colour changed since the last time it
    // was applied.
    if (themeShown_ == context_.settingsModel.theme && backgroundShown_ == home.backgroundColor) {
        return;
    }
    themeShown_ = context_.settingsModel.theme;
    backgroundShown_ = home.backgroundColor;
    const AppColors& colors = context_.appColors;
    // The application palette is set first; the fills below then set each area's own background
    // over it.
    applyTheme(colors, home.backgroundColor);
    fillWith(ribbon_, colors.barColor);
    fillWith(connectionBar_, colors.barColor);
    fillWith(settingsPanel_, colors.surfaceColor);
    fillWith(registerPanel_, colors.surfaceColor);
    fillWith(sidePanels_, colors.surfaceColor);
    focusMark_->setColor(QColor::fromRgba(colors.focusColor));
    fillWith(screenshotFrame_, home.backgroundColor);
    menuBar_->setStyleSheet(
        QStringLiteral("QMenuBar { background: %1; color: %2; }")
            .arg(QColor::fromRgba(colors.menuColor).name(QColor::HexArgb), QColor::fromRgba(colors.textColor).name()));
}

}  // namespace vrlgui
