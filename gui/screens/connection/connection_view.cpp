/*
 * Builds the connection bar and turns its controls into calls on the connection controller and
 * models. The constructor lays out one horizontal row of groups (service host, board list,
 * firmware image, device choice) above the status row. Each user handler first refuses while a
 * data exchange runs, then drives the controller or models, pushes the connected flags to the home
 * page and asks it to refresh. refresh() re-reads the models and sets each group's enabled state,
 * colours, icons and tooltips, and shows either the firmware group or the device group depending
 * on the firmware mode. partChoice_ orders overlapping part rebuilds, and pressedModeWasOn_
 * carries a mode button's press over to its click.
 */
#include "gui/screens/connection/connection_view.h"

#include <QButtonGroup>
#include <QDebug>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "gui/backend/analysis/analysis_controller.h"
#include "gui/backend/analysis/analysis_model.h"
#include "gui/backend/app/app_colors.h"
#include "gui/backend/app/chart_controller.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/connection/board_entry.h"
#include "gui/backend/connection/connection_controller.h"
#include "gui/backend/connection/connection_model.h"
#include "gui/backend/device/device.h"
#include "gui/backend/facade/generic_comm.h"
#include "gui/backend/settings/settings_model.h"
#include "gui/screens/connection/connection_bar_texts.h"
#include "gui/screens/connection/connection_icons.h"
#include "gui/screens/connection/connection_status_row.h"
#include "gui/screens/controls/drop_down_custom_widget.h"
#include "gui/screens/controls/notice_bar.h"

namespace vrlgui {

using namespace connection_texts;

namespace {

const QColor kGreen(0x4C, 0xAF, 0x50);
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kBlue(0x21, 0x96, 0xF3);
const QColor kAmber(0xFF, 0xC1, 0x07);

// The slot drop-down's fixed items; refreshDeviceGroup shows the current slot as "Slot " plus its
// number, so slot 1 or 2 matches one of these.
const QStringList kSlotItems{QStringLiteral("Slot 1"), QStringLiteral("Slot 2")};

// Only these two device types count; afterPartChange uses the test to decide whether the status
// line gets the new-acquisition text.
bool isAdc(DeviceType type) { return type == DeviceType::mdt_DS_ADC || type == DeviceType::mdt_SAR_ADC; }

// The tooltip doubles as the accessible name; the button is owned by the given parent.
QToolButton* iconButton(const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    return button;
}

// refresh runs again and again, so each text is written only when it differs from what the widget
// already holds.
void setTip(QWidget* widget, const QString& tip, const QString& accessibleName) {
    if (widget->toolTip() != tip) widget->setToolTip(tip);
    if (widget->accessibleName() != accessibleName) widget->setAccessibleName(accessibleName);
}

// What a drop-down is for. Assistive tools on Linux name a drop-down by its current value, so
// the name set on it is not read: the description says what it is.
void describe(QWidget* widget, const QString& description) {
    if (widget->accessibleDescription() != description) widget->setAccessibleDescription(description);
}

// The picker used when the services give none: a .zip filter starting in the firmware folder. A
// cancelled dialog returns an empty path, which becomes nullopt.
std::optional<QString> pickWithDialog(QWidget* parent, const QString& folder) {
    const QString path = QFileDialog::getOpenFileName(parent, QString(), folder, QStringLiteral("(*.zip)"));
    if (path.isEmpty()) return std::nullopt;
    return path;
}

// Returns a bare container and hands its zero-margin horizontal layout back through the reference,
// so the caller fills it; enabling or hiding the container affects the whole group.
QWidget* group(QWidget* parent, QHBoxLayout*& layout) {
    auto* widget = new QWidget(parent);
    layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return widget;
}

}  // namespace

// The order matters: buildFirstRow installs the vertical layout on this view, so the qobject_cast
// below finds it and the status row lands under the first row.
ConnectionView::ConnectionView(ConnectionViewModels models, ConnectionViewServices services, QWidget* parent)
    : QWidget(parent), m_(models), services_(std::move(services)) {
    setObjectName(QStringLiteral("connectionView"));
    setAccessibleName(QStringLiteral("Connection"));
    setFixedHeight(kBarHeight);
    buildFirstRow();
    statusRow_ = new ConnectionStatusRow(m_.errors, m_.analysisModel, m_.homePage, m_.colors, services_.nowMs, this);
    // The status row reads the connection model directly rather than the home page's copies of the
    // flags.
    statusRow_->setStateSource([this] {
        return ConnectionStatusRow::ConnectionState{m_.connectionModel.mcuConnected, m_.connectionModel.hostConnected};
    });
    auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(statusRow_);
    // The listener holds a QPointer, so a lost connection reported after this view is destroyed
    // does nothing.
    m_.connectionController.connectionLostListener = [self = QPointer<ConnectionView>(this)] {
        if (self) self->onConnectionLost();
    };
    // The first refresh makes the controls show the models' state before any user action.
    refresh();
}

void ConnectionView::buildFirstRow() {
    auto* bar = new QVBoxLayout(this);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);

    // Collapsing the bar is left to the home page, which owns its visibility.
    hide_ = iconButton(QStringLiteral("Hide Connection View"), this);
    hide_->setArrowType(Qt::DownArrow);
    connect(hide_, &QToolButton::clicked, this, [this] { m_.homePage.toggleVisibleConnectionView(); });

    // The service group holds the host field, the connect button and the two-button mode toggle.
    QHBoxLayout* service = nullptr;
    serviceGroup_ = group(this, service);
    hostController_ = new QLineEdit(kDefaultHost, serviceGroup_);
    hostController_->setFixedSize(200, 35);
    hostController_->setToolTip(kHostTooltip);
    hostController_->setAccessibleName(kHostTooltip);
    connect_ = iconButton(QStringLiteral("Connect"), serviceGroup_);
    connect(connect_, &QToolButton::clicked, this, &ConnectionView::onConnectPressed);
    // Enter in the field is the button's click: the same checks, and nothing while it is disabled.
    connect(hostController_, &QLineEdit::returnPressed, connect_, &QToolButton::click);
    QHBoxLayout* toggle = nullptr;
    modeToggle_ = group(serviceGroup_, toggle);
    toggle->setSpacing(0);
    connectionMode_ = iconButton(QStringLiteral("Connection mode"), modeToggle_);
    firmwareMode_ = iconButton(QStringLiteral("FW update mode"), modeToggle_);
    // Ids 0 and 1 are the index onModeToggled receives: 1 means firmware mode, 0 the normal
    // connection mode.
    modeButtons_ = new QButtonGroup(this);
    modeButtons_->setExclusive(true);
    for (QToolButton* button : {connectionMode_, firmwareMode_}) {
        button->setCheckable(true);
        button->setAutoRaise(false);
        toggle->addWidget(button);
    }
    modeButtons_->addButton(connectionMode_, 0);
    modeButtons_->addButton(firmwareMode_, 1);
    // The mode that comes on acts, whether a click, a key or an assistive tool's toggle turned it
    // on; the group unchecks the other one, which does nothing. A press on the mode already on
    // changes no state but repeats that mode's branch.
    connect(modeButtons_, &QButtonGroup::idToggled, this, [this](int index, bool on) {
        // Only the button turned on acts; the unchecked half of an exclusive switch is ignored.
        if (!on) return;
        onModeToggled(index);
        showMode();  // a refused change leaves the buttons as the mode is
    });
    // idPressed comes before the click changes the check state, so this records whether the button
    // was already on. In an exclusive group a click on the checked button toggles nothing, so
    // idToggled never fires for it.
    connect(modeButtons_, &QButtonGroup::idPressed, this,
            [this](int index) { pressedModeWasOn_ = modeButtons_->button(index)->isChecked(); });
    connect(modeButtons_, &QButtonGroup::idClicked, this, [this](int index) {
        // std::exchange also clears the flag, so a later click that had no press recorded cannot
        // reuse it.
        if (std::exchange(pressedModeWasOn_, false)) onModeToggled(index);
    });
    service->addWidget(hostController_);
    service->addWidget(connect_);
    service->addWidget(modeToggle_);

    QHBoxLayout* board = nullptr;
    boardGroup_ = group(this, board);
    // The board list reports the chosen entry text, or nullopt when nothing is chosen.
    boards_ = new DropDownCustomWidget(150, 500, 20, boardGroup_);
    boards_->setOnChanged([this](const std::optional<QString>& entry) { onBoardSelected(entry); });
    describe(boards_, QStringLiteral("Board"));
    rescan_ = iconButton(QStringLiteral("Refresh device list"), boardGroup_);
    rescan_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    connect(rescan_, &QToolButton::clicked, this, &ConnectionView::onRescanPressed);
    board->addWidget(boards_);
    board->addWidget(rescan_);

    QHBoxLayout* firmware = nullptr;
    firmwareGroup_ = group(this, firmware);
    // The field starts at the default image path under the install prefix; the event filter turns
    // a press on it into the file picker.
    firmwarePathController_ = new QLineEdit(defaultFirmwarePath(services_.installPrefix), firmwareGroup_);
    firmwarePathController_->setFixedSize(250, 30);
    firmwarePathController_->installEventFilter(this);
    fwUpdate_ = new QPushButton(kFwUpdateText, firmwareGroup_);
    fwUpdate_->setToolTip(kFwUpdateTooltip);
    fwUpdate_->setAccessibleName(kFwUpdateText);
    fwUpdate_->setAccessibleDescription(kFwUpdateTooltip);
    connect(fwUpdate_, &QPushButton::clicked, this, &ConnectionView::onFwUpdatePressed);
    firmware->addWidget(firmwarePathController_);
    firmware->addWidget(fwUpdate_);

    QHBoxLayout* device = nullptr;
    deviceGroup_ = group(this, device);
    // Each drop-down of the device group hands its choice, or nullopt, to its own handler.
    families_ = new DropDownCustomWidget(110, 200, 20, deviceGroup_);
    families_->setAccessibleName(QStringLiteral("Family"));
    families_->setOnChanged([this](const std::optional<QString>& value) { onFamilySelected(value); });
    parts_ = new DropDownCustomWidget(130, 200, 20, deviceGroup_);
    parts_->setAccessibleName(QStringLiteral("Part"));
    parts_->setOnChanged([this](const std::optional<QString>& value) { onPartSelected(value); });
    opModes_ = new DropDownCustomWidget(200, 200, 25, deviceGroup_);
    opModes_->setOnChanged([this](const std::optional<QString>& value) { onOpModeSelected(value); });
    slots_ = new DropDownCustomWidget(100, 100, 20, deviceGroup_);
    slots_->setAccessibleName(QStringLiteral("Slot"));
    slots_->setOnChanged([this](const std::optional<QString>& value) { onSlotSelected(value); });
    describe(families_, QStringLiteral("Family"));
    describe(parts_, QStringLiteral("Part"));
    describe(opModes_, QStringLiteral("Operation mode"));
    describe(slots_, QStringLiteral("Slot"));
    // The casts give the initializer list one element type, QWidget*.
    for (QWidget* w : {static_cast<QWidget*>(families_), static_cast<QWidget*>(parts_), static_cast<QWidget*>(opModes_),
                       static_cast<QWidget*>(slots_)}) {
        device->addWidget(w);
    }

    // Equal stretches on both ends centre the groups in the row.
    row->addStretch(1);
    row->addWidget(hide_);
    row->addWidget(serviceGroup_);
    row->addWidget(boardGroup_);
    row->addWidget(firmwareGroup_);
    row->addWidget(deviceGroup_);
    row->addStretch(1);
    bar->addLayout(row);
}

// Every handler and refresh asks the controller, so all share one view of whether an exchange
// runs.
bool ConnectionView::exchangeGoingOn() const { return m_.connectionController.isDataExchGoingOn(); }

// Shows the notice as an error on this view and returns true, so callers return before touching
// the controller.
bool ConnectionView::refusedDuringExchange(const QString& notice) {
    if (!exchangeGoingOn()) return false;
    showSnackBar(this, notice, true);
    return true;
}

// Called after every action that may change the connection, so the home page's flags follow the
// connection model.
void ConnectionView::updateConnectedFlags() {
    // The home page mirrors the connection's state, whatever the last action answered.
    m_.homePage.setConnectedHost(m_.connectionModel.hostConnected);
    m_.homePage.setConnectedMCU(m_.connectionModel.mcuConnected);
}

// While an exchange runs nothing is sent. The notice is posted to run after the current event, and
// it checks again then: if the exchange has ended meanwhile, it shows the connectivity error text
// instead.
void ConnectionView::onConnectPressed() {
    const QPointer<ConnectionView> self(this);
    if (exchangeGoingOn()) {
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            showSnackBar(self, self->exchangeGoingOn() ? kExchangeOnConnect : kConnectivityError, true);
        });
        return;
    }
    // The flags and the home page are updated whatever the result, so a failed attempt also shows
    // the state the model is left in.
    const bool done = m_.connectionController.onConnectHost(hostController_->text());
    if (!done) {
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            // The failure text depends on whether an exchange is running by the time the notice is
            // shown.
            showSnackBar(self, self->exchangeGoingOn() ? kExchangeOnBoard : kConnectFailed, true);
        });
    }
    updateConnectedFlags();
    m_.homePage.refreshConnection();
}

// Index 1 turns on the firmware mode, any other index turns it off. A refusal changes nothing, and
// the idToggled handler then resets the buttons through showMode.
void ConnectionView::onModeToggled(int index) {
    if (refusedDuringExchange(kExchangeGoingOn)) return;
    m_.connectionController.setFirmwareMode(index == 1);
    updateConnectedFlags();
    m_.homePage.refreshConnection();
    m_.homePage.refreshMainPanel();
}

// nullopt means no choice and does nothing; the offline entry only disconnects.
void ConnectionView::onBoardSelected(const std::optional<QString>& entry) {
    if (!entry) return;
    if (refusedDuringExchange(kExchangeOnBoard)) return;
    ConnectionController& controller = m_.connectionController;
    if (*entry == kOfflineEntry) {
        controller.disconnectDevice();
        updateConnectedFlags();
        return;
    }
    // The serial is taken from the entry text and looked up in the controller's map from scanned
    // serials to device ids.
    const QString serial = serialOfBoardEntry(*entry);
    if (!controller.deviceIdBySerial.contains(serial)) {
        // Nothing to connect to; a board connected before goes offline as after a failed connect.
        qDebug("No scanned board has the serial %s", qPrintable(shownSerial(serial)));
        // A connected board is disconnected only in the normal mode; in firmware mode the
        // selection just falls back to offline.
        if (m_.connectionModel.mcuConnected && !controller.fwMode) controller.disconnectDevice();
        controller.selectedDevice = kOfflineEntry;
        updateConnectedFlags();
        m_.homePage.refreshMainPanel();
        m_.homePage.refreshConnection();
        return;
    }
    const int id = controller.deviceIdBySerial.value(serial);
    // Only a switch to a different board while connected in the normal mode disconnects first;
    // choosing the board already connected keeps the connection.
    if (!controller.fwMode && m_.connectionModel.mcuConnected && m_.connectionModel.deviceId != id) {
        // The library keeps the previous board's mode until the new board reports its own, so
        // the new board's part is chosen from the mode only after going offline first.
        controller.disconnectDevice();
    }
    const QPointer<ConnectionView> self(this);
    // In firmware mode no MCU connection is made and the choice counts as connected, so the entry
    // stays selected. The flags are pushed only while the view still exists.
    const bool connected = controller.fwMode ? true : controller.onConnectMCU(id);
    if (self) updateConnectedFlags();
    if (connected) {
        controller.selectedSerial = serial;
        controller.selectedDevice = *entry;
    } else {
        controller.selectedDevice = kOfflineEntry;
    }
    // The firmware version is requested for the chosen id whether or not the connect succeeded.
    controller.getFWVersion(id);
    m_.homePage.refreshMainPanel();
    m_.homePage.refreshConnection();
}

// Rescanning may change the connection state, so the flags and home page follow.
void ConnectionView::onRescanPressed() {
    if (refusedDuringExchange(kExchangeGoingOn)) return;
    m_.connectionController.refreshDevices();
    updateConnectedFlags();
    m_.homePage.refreshConnection();
}

// nullopt stands for the offline family. The family's default part is written to the settings and
// rebuilt with the op mode the library currently reports. Example: this choice raises partChoice_
// to 5; if a part choice raises it to 6 during the rebuild, this call stops before afterPartChange
// and the part choice completes instead.
void ConnectionView::onFamilySelected(const std::optional<QString>& family) {
    if (refusedDuringExchange(kExchangeGoingOn)) return;
    const QString chosen = family.value_or(kOfflineFamily);
    const quint64 choice = ++partChoice_;
    m_.connectionModel.setDeviceFamilyName(chosen);
    const QString part = m_.connectionModel.getDefaultDeviceName(chosen);
    m_.settings.deviceName = part;
    const OperationMode mode = m_.comm.getOpMode();
    // The result of the rebuild is not used for a family change; no failure notice is shown.
    if (services_.rebuildDevice) {
        services_.rebuildDevice(part, mode);
    } else {
        m_.connectionModel.createDeviceAndSettings(part, mode);
    }
    // A family change reports nothing of its rebuild; a later choice made meanwhile completes
    // on its own.
    if (choice != partChoice_) return;
    afterPartChange(true);
}

// Besides a newer choice, a settings device name that no longer equals this choice also stops the
// completion. A failed build still runs afterPartChange, because the settings already name the
// chosen part.
void ConnectionView::onPartSelected(const std::optional<QString>& part) {
    if (refusedDuringExchange(kExchangeGoingOn)) return;
    const QString chosen = part.value_or(kOfflinePart);
    const quint64 choice = ++partChoice_;
    m_.settings.deviceName = chosen;
    const OperationMode mode = m_.comm.getOpMode();
    const bool built = services_.rebuildDevice ? services_.rebuildDevice(chosen, mode)
                                               : m_.connectionModel.createDeviceAndSettings(chosen, mode);
    if (choice != partChoice_ || m_.settings.deviceName != chosen) return;
    if (!built) showSnackBar(this, kPartFailed, true);
    afterPartChange(true);
}

// Resets the bit analysis and the chart zoom for the current analysis kind, sets the
// new-acquisition status text for ADC parts when asked, refreshes the home page and closes the
// register view. Both callers pass true.
void ConnectionView::afterPartChange(bool adcStatusLine) {
    m_.analysisController.resetBitAnalysis();
    m_.chartController.resetTabZoom(chartKindOf(m_.analysisController.analysis));
    if (adcStatusLine && isAdc(m_.device.info.family.deviceType)) {
        m_.analysisModel.setStatusText(kNewAcquisition.toStdString());
    }
    m_.homePage.refreshConnection();
    m_.homePage.refreshMainPanel();
    m_.homePage.closeVisibleRegisterView();
}

// Names missing from the op-mode map are dropped before the exchange check, so they raise no
// notice. The mode goes both to the device's family and to the connection model.
void ConnectionView::onOpModeSelected(const std::optional<QString>& name) {
    if (!name) return;
    const QMap<QString, OperationMode>& byName = DeviceFamily::opModeIdByNames();
    if (!byName.contains(*name)) return;
    if (refusedDuringExchange(kExchangeGoingOn)) return;
    const OperationMode mode = byName.value(*name);
    m_.device.info.family.opMode = mode;
    m_.connectionModel.setOpMode(mode);
    m_.homePage.refreshMainPanel();
}

// configChangeRunning stays true across the slot change and the home page refresh, then is
// cleared.
void ConnectionView::onSlotSelected(const std::optional<QString>& item) {
    if (!item) return;
    if (refusedDuringExchange(kExchangeOnSlot)) return;
    ConnectionController& controller = m_.connectionController;
    controller.configChangeRunning = true;
    controller.changeSlot(slotOfItem(*item));
    m_.homePage.refreshConnection();
    controller.configChangeRunning = false;
}

// A disabled field or a running exchange makes the press do nothing, with no notice. A cancelled
// or empty pick leaves the field unchanged; otherwise the path becomes its text, tooltip and
// accessible name.
void ConnectionView::onFirmwareFieldTapped() {
    if (!firmwarePathController_->isEnabled() || exchangeGoingOn()) return;
    const QString folder = firmwareFolder(services_.installPrefix);
    const std::optional<QString> picked =
        services_.pickFirmware ? services_.pickFirmware(folder) : pickWithDialog(this, folder);
    if (!picked || picked->isEmpty()) return;
    firmwarePathController_->setText(*picked);
    setTip(firmwarePathController_, *picked, *picked);
}

// The completion callback holds the analysis model and home page by plain pointer and the view by
// QPointer. It refreshes the home page and removes the listener for its sequence before checking
// the view, so those steps run even after the view is gone; status 0 shows the done notice, any
// other the failure notice.
void ConnectionView::onFwUpdatePressed() {
    if (refusedDuringExchange(kExchangeGoingOn)) return;
    ConnectionController& controller = m_.connectionController;
    const QPointer<ConnectionView> self(this);
    AnalysisModel* analysis = &m_.analysisModel;
    HomePageController* home = &m_.homePage;
    const int started = controller.fwUpdate(controller.selectedSerial, firmwarePathController_->text(),
                                            [self, analysis, home](int sequence, int status) {
                                                home->refreshConnection();
                                                analysis->deleteListener(sequence);
                                                if (!self) return;
                                                if (status != 0) {
                                                    showSnackBar(self, kUpdateFailed, true);
                                                } else {
                                                    showSnackBar(self, kUpdateDone);
                                                }
                                            });
    // A nonzero return from fwUpdate is reported as a failed update at once, besides anything the
    // callback reports later.
    if (started != 0) showSnackBar(this, kUpdateFailed, true);
    m_.homePage.refreshConnection();
}

// Reached through the controller's connectionLostListener set in the constructor.
void ConnectionView::onConnectionLost() {
    updateConnectedFlags();
    // On the window, so that it shows while the bar is collapsed too.
    showSnackBar(window(), kConnectivityError, true);
}

// The press is not consumed; the base result is returned so the field still handles it, and the
// picker opens afterwards.
bool ConnectionView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == firmwarePathController_ && event->type() == QEvent::MouseButtonPress) {
        // The press opens the picker once the field has taken it.
        QTimer::singleShot(0, this, &ConnectionView::onFirmwareFieldTapped);
    }
    return QWidget::eventFilter(watched, event);
}

// Each child's own style sheet is cleared and set again so it is polished anew with the current
// palette; children without one are skipped.
void ConnectionView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        // Style sheets polished before the theme was applied keep drawing with the old palette.
        for (QWidget* child : findChildren<QWidget*>()) {
            const QString sheet = child->styleSheet();
            if (sheet.isEmpty()) continue;
            child->setStyleSheet(QString());
            child->setStyleSheet(sheet);
        }
    }
}

// The exchange state is read once and passed to every group, so all of them agree within one
// refresh. Only the visible one of the firmware and device groups is refreshed.
void ConnectionView::refresh() {
    const bool exchange = exchangeGoingOn();
    refreshServiceGroup(exchange);
    refreshBoardGroup(exchange);
    const bool fwMode = m_.connectionController.fwMode;
    firmwareGroup_->setVisible(fwMode);
    deviceGroup_->setVisible(!fwMode);
    if (fwMode) {
        refreshFirmwareGroup(exchange);
    } else {
        refreshDeviceGroup(exchange);
    }
    statusRow_->refresh();
}

// The whole service group, mode toggle included, is disabled during an exchange.
void ConnectionView::refreshServiceGroup(bool exchange) {
    const ConnectionController& controller = m_.connectionController;
    const bool hostConnected = m_.connectionModel.hostConnected;
    serviceGroup_->setEnabled(!exchange);
    const QString connectTip = hostConnected ? QStringLiteral("Disconnect") : QStringLiteral("Connect");
    // The icon is redrawn only when the action changes or no icon exists yet, as on the first
    // refresh; the tooltip names what a press does, "Disconnect" while the host is connected.
    if (connect_->toolTip() != connectTip || connect_->icon().isNull()) {
        connect_->setIcon(connectCircleIcon(hostConnected ? kGreen : kRed));
        setTip(connect_, connectTip, connectTip);
    }
    // The mode switch works only while the host is connected.
    modeToggle_->setEnabled(hostConnected);
    showMode();
    const QColor text = QColor::fromRgba(m_.colors.textColor);
    const bool oldFw = controller.isOldFW();
    const QString fwTip = oldFw ? QStringLiteral("Update old firmware") : QStringLiteral("FW update mode");
    const QColor fwColour = oldFw ? kRed : kBlue;
    // The "iconColour" property records the colour each icon was drawn in. On the first refresh
    // the property is unset and yields an invalid QColor, which differs from any real colour, so
    // the icon is drawn.
    if (firmwareMode_->toolTip() != fwTip || firmwareMode_->property("iconColour").value<QColor>() != fwColour) {
        firmwareMode_->setIcon(arrowDownIcon(fwColour));
        firmwareMode_->setProperty("iconColour", fwColour);
        setTip(firmwareMode_, fwTip, fwTip);
    }
    // The connection-mode icon follows the theme's text colour; the toggle's style sheet is
    // rebuilt at the same moment because its checked border uses that colour too.
    if (connectionMode_->property("iconColour").value<QColor>() != text) {
        connectionMode_->setIcon(cableIcon(text));
        connectionMode_->setProperty("iconColour", text);
        // The selected one of the two stands out in either theme.
        modeToggle_->setStyleSheet(
            QStringLiteral("QToolButton { border: 1px solid %1; padding: 2px; background: transparent; } "
                           "QToolButton:checked { background: %2; border: 2px solid %3; }")
                .arg(QColor::fromRgba(argb::grey).name(), QColor::fromRgba(m_.colors.accentColor).name(), text.name()));
    }
}

// The blocker keeps setChecked from emitting idToggled, which would call onModeToggled again; the
// exclusive group unchecks the other button.
void ConnectionView::showMode() {
    const QSignalBlocker blocker(modeButtons_);
    (m_.connectionController.fwMode ? firmwareMode_ : connectionMode_)->setChecked(true);
}

// The board list is green when a board is connected or the firmware mode is on, red otherwise.
// Rescanning is disabled while a scan or a firmware update runs.
void ConnectionView::refreshBoardGroup(bool exchange) {
    const ConnectionController& controller = m_.connectionController;
    boardGroup_->setEnabled(!exchange);
    const bool ready = m_.connectionModel.mcuConnected || controller.fwMode;
    boards_->setState(controller.selectedDevice, controller.deviceList, ready ? kGreen : kRed,
                      QColor::fromRgba(m_.colors.surfaceColor), QColor::fromRgba(m_.colors.textColor));
    setTip(boards_, controller.selectedDevice, QStringLiteral("Boards: ") + controller.selectedDevice);
    rescan_->setEnabled(!controller.scanning && !controller.fwUpdateRunning);
}

// The field's tooltip shows the full path, which its fixed width may cut off.
void ConnectionView::refreshFirmwareGroup(bool exchange) {
    const ConnectionController& controller = m_.connectionController;
    firmwareGroup_->setEnabled(!exchange);
    setTip(firmwarePathController_, firmwarePathController_->text(),
           QStringLiteral("Firmware image ") + firmwarePathController_->text());
    // While the upload runs the button says so, whatever the version it replaces.
    QString background;
    // Amber while uploading, red for old firmware, otherwise an empty sheet and the default look;
    // the sheet is set only when it changes.
    if (controller.fwUpdateRunning) {
        background = kAmber.name();
    } else if (controller.isOldFW()) {
        background = kRed.name();
    }
    const QString style = background.isEmpty()
                              ? QString()
                              : QStringLiteral("QPushButton { background: %1; color: black; }").arg(background);
    if (fwUpdate_->styleSheet() != style) fwUpdate_->setStyleSheet(style);
}

// Family and part lists are green whenever the host is connected; the op mode and slot lists need
// the board too.
void ConnectionView::refreshDeviceGroup(bool exchange) {
    const SettingsModel& settings = m_.settings;
    const DeviceFamily& family = m_.device.info.family;
    const QColor list = QColor::fromRgba(m_.colors.surfaceColor);
    const QColor text = QColor::fromRgba(m_.colors.textColor);
    const bool hostConnected = m_.connectionModel.hostConnected;
    const bool mcuConnected = m_.connectionModel.mcuConnected;
    deviceGroup_->setEnabled(!exchange);

    families_->setState(settings.familyName, settings.deviceFamilies, hostConnected ? kGreen : kRed, list, text);
    parts_->setState(settings.deviceName, settings.supportedDevices, hostConnected ? kGreen : kRed, list, text);

    const QMap<OperationMode, QString>& names = DeviceFamily::opModeNames();
    QStringList modeItems;
    // Only the family's modes that have a name become items; the current mode's name falls back to
    // the name of dop_unknown.
    for (OperationMode mode : family.opModes) {
        if (names.contains(mode)) modeItems.append(names.value(mode));
    }
    const QString modeName = names.value(family.opMode, names.value(OperationMode::dop_unknown));
    const bool supported = family.opModes.contains(family.opMode);
    // The op mode is green only with a connected board and a known mode the family lists; an
    // unsupported mode puts the warning in the tooltip.
    const bool modeReady = mcuConnected && supported && family.opMode != OperationMode::dop_unknown;
    opModes_->setState(modeName, modeItems, modeReady ? kGreen : kRed, list, text);
    setTip(opModes_, supported ? QString() : kUnsupportedMode, QStringLiteral("Operation mode"));
    // The description takes the tooltip's place for assistive tools, so it carries the warning.
    describe(opModes_,
             supported ? QStringLiteral("Operation mode") : QStringLiteral("Operation mode. ") + kUnsupportedMode);

    // The slot number is shown in the same form as kSlotItems, e.g. slot 2 gives "Slot 2".
    slots_->setState(QStringLiteral("Slot ") + QString::number(settings.slot), kSlotItems, mcuConnected ? kGreen : kRed,
                     list, text);
}

}  // namespace vrlgui
