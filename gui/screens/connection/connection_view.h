// The connection bar across the bottom of the window: the service host and its connect button,
// the switch between the normal and the firmware-update mode, the board list, then either the
// part's family, part, operation mode and slot or the firmware image and its upload, and the
// status row. It keeps no state but the two texts the user types; everything else is read from
// the models at every refresh.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "gui/backend/device/device_family.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vrlgui {

class AnalysisController;
class AnalysisModel;
class AppColors;
class ChartController;
class ConnectionController;
class ConnectionModel;
class ConnectionStatusRow;
class Device;
class DropDownCustomWidget;
class Errors;
class GenericComm;
class HomePageController;
class SettingsModel;

// The models and controllers the bar reads and drives.
struct ConnectionViewModels {
    ConnectionModel& connectionModel;
    ConnectionController& connectionController;
    SettingsModel& settings;
    Device& device;
    GenericComm& comm;
    Errors& errors;
    AnalysisModel& analysisModel;
    AnalysisController& analysisController;
    ChartController& chartController;
    HomePageController& homePage;
    const AppColors& colors;
};

struct ConnectionViewServices {
    // Asks for one .zip image, opening in the given folder; none when cancelled. None: the
    // file-open dialog.
    using PickFirmware = std::function<std::optional<QString>(const QString& folder)>;
    // Rebuilds the part's description in the library and the models; none: the connection
    // model's.
    using RebuildDevice = std::function<bool(const QString& part, OperationMode currentMode)>;

    QString installPrefix;  // the firmware folder is <prefix>/firmware
    PickFirmware pickFirmware;
    RebuildDevice rebuildDevice;
    std::function<qint64()> nowMs;  // wall clock of the error report; none: the system clock
};

class ConnectionView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kBarHeight = 80;

    ConnectionView(ConnectionViewModels models, ConnectionViewServices services, QWidget* parent = nullptr);

    void refresh();

    // The user's actions, as the controls call them.
    void onConnectPressed();
    void onModeToggled(int index);
    void onBoardSelected(const std::optional<QString>& entry);
    void onRescanPressed();
    void onFamilySelected(const std::optional<QString>& family);
    void onPartSelected(const std::optional<QString>& part);
    void onOpModeSelected(const std::optional<QString>& name);
    void onSlotSelected(const std::optional<QString>& item);
    void onFirmwareFieldTapped();
    void onFwUpdatePressed();
    // The settings poll found the board or the host gone.
    void onConnectionLost();

    QToolButton* hideButton() const { return hide_; }
    QLineEdit* hostController() const { return hostController_; }
    QToolButton* connectButton() const { return connect_; }
    QToolButton* connectionModeButton() const { return connectionMode_; }
    QToolButton* firmwareModeButton() const { return firmwareMode_; }
    DropDownCustomWidget* boardList() const { return boards_; }
    QToolButton* rescanButton() const { return rescan_; }
    QWidget* serviceGroup() const { return serviceGroup_; }
    QWidget* modeToggle() const { return modeToggle_; }
    QWidget* boardGroup() const { return boardGroup_; }
    QWidget* firmwareGroup() const { return firmwareGroup_; }
    QWidget* deviceGroup() const { return deviceGroup_; }
    QLineEdit* firmwarePathController() const { return firmwarePathController_; }
    QPushButton* fwUpdateButton() const { return fwUpdate_; }
    DropDownCustomWidget* familyList() const { return families_; }
    DropDownCustomWidget* partList() const { return parts_; }
    DropDownCustomWidget* opModeList() const { return opModes_; }
    DropDownCustomWidget* slotList() const { return slots_; }
    ConnectionStatusRow* statusRow() const { return statusRow_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildFirstRow();
    bool exchangeGoingOn() const;
    // True, after an error notice, when a data exchange runs.
    bool refusedDuringExchange(const QString& notice);
    void afterPartChange(bool adcStatusLine);
    void refreshServiceGroup(bool exchange);
    // The mode buttons as the mode is, without acting.
    void showMode();
    void refreshBoardGroup(bool exchange);
    void refreshFirmwareGroup(bool exchange);
    void refreshDeviceGroup(bool exchange);
    void updateConnectedFlags();

    ConnectionViewModels m_;
    ConnectionViewServices services_;
    // Grows with every family or part choice; a rebuild whose choice is no longer the latest
    // is not completed.
    quint64 partChoice_ = 0;
    // The pressed mode button was already on: its click repeats that mode's branch.
    bool pressedModeWasOn_ = false;

    QToolButton* hide_;
    QWidget* serviceGroup_;
    QLineEdit* hostController_;
    QToolButton* connect_;
    QWidget* modeToggle_;
    QButtonGroup* modeButtons_;
    QToolButton* connectionMode_;
    QToolButton* firmwareMode_;
    QWidget* boardGroup_;
    DropDownCustomWidget* boards_;
    QToolButton* rescan_;
    QWidget* firmwareGroup_;
    QLineEdit* firmwarePathController_;
    QPushButton* fwUpdate_;
    QWidget* deviceGroup_;
    DropDownCustomWidget* families_;
    DropDownCustomWidget* parts_;
    DropDownCustomWidget* opModes_;
    DropDownCustomWidget* slots_;
    ConnectionStatusRow* statusRow_;
};

}  // namespace vrlgui
