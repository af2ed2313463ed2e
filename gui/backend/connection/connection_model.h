#pragma once
// Connection state and the library-facing steps of connecting: the host, the boards, the part
// and its description, the operation mode and the 500 ms settings poll's timer.

#include "gui/backend/binding/dll_comm.h"
#include "gui/backend/device/device_family.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace vrlgui {

class ConnectionPeers;
class Device;
class GenericComm;
class SettingsModel;

inline const QString kOfflinePart = QStringLiteral("TQS7430D-10");
inline const QString kOfflineFamily = QStringLiteral("TQS74x0");
inline constexpr int kSettingsPollMs = 500;

class ConnectionModel {
public:
    qint64 deviceId = 0;
    bool mcuConnected = false;
    bool hostConnected = false;
    // The settings poll's library timer; -1 while none runs.
    int settingsTimerId = -1;
    std::function<void(int, int)> settingsCallback;
    // The host's poll, which watches the service while no board's settings poll runs (the
    // firmware-update mode); -1 while none runs.
    int hostPollTimerId = -1;
    std::function<void()> hostPollCallback;

    ConnectionModel(GenericComm& comm, Device& device, SettingsModel& settings, ConnectionPeers& peers);

    ApiVersion getAPIVersion();
    QString getServiceVersion();
    QString getModuleNameandDescription();
    bool checkConnectionMCU();
    int getSlot();  // 1 when the library refuses
    std::optional<int> getSampleRateFromComm();

    // Stored whatever happens; pushed to the library while a board is connected. True when the
    // value is unchanged or the library took it.
    bool setSpectralLeakage(double kHz);
    bool setDCLeakage(double kHz);

    bool setOpMode(OperationMode mode);
    void refreshOpMode();

    // Whether a rebuild may move the board to the family's default mode when `currentMode` is
    // another one.
    enum class BoardModeSwitch { toFamilyDefault, keep };

    // Selects the part in the library and rebuilds the device description, the rate settings and
    // the register map. On failure after the library selected the part, the previous part is
    // selected again, so the library and the description agree.
    bool createDeviceAndSettings(const QString& part, OperationMode currentMode,
                                 BoardModeSwitch modeSwitch = BoardModeSwitch::toFamilyDefault);

    QString getDefaultDeviceName(const QString& family);
    bool setDeviceFamilyName(const QString& family);
    void populateSupportedDevices(const QString& family);
    QStringList getDeviceFamilies();
    bool onListDevices(QMap<QString, int>& idBySerial, QMap<QString, bool>& bootloaderBySerial);

    // Connects the board and describes it by the family of the mode it reports. A board whose
    // mode cannot be read is shown as the first family with no mode, and its mode is left alone.
    bool onConnectMCU(qint64 id);
    // No board: the poll stops and the library disconnects the board.
    void disconnectDevice();
    void startPeriodicUpdateForAttachedDevices();
    // Every kSettingsPollMs; starting a running poll changes nothing.
    void startHostPoll();
    void stopHostPoll();
    // Delta-sigma parts: pushes OSR and AZ_MUX to the library and answers its maximum recommended
    // rates; (none, none) for other parts.
    std::pair<std::optional<int>, std::optional<int>> refreshMaxSampleRate();

private:
    void stopSettingsPoll();
    // The board's mode once it reported one, waiting up to 3 s; dop_unknown when it never did.
    OperationMode awaitBoardOpMode();
    void loadRegisterMap();

    GenericComm& comm_;
    Device& device_;
    SettingsModel& settings_;
    ConnectionPeers& peers_;
};

}  // namespace vrlgui
