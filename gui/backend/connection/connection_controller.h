#pragma once
// The connection flows the connection bar calls: the host, the board scan and its device list,
// connecting a board, going offline, the settings poll, the firmware upload and the busy gate.

#include "gui/backend/binding/listener_registry.h"
#include "gui/backend/connection/screenshot_controller.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace vrlgui {

class ConnectionModel;
class ConnectionPeers;
class Device;
class GenericComm;
class SettingsModel;

inline const QString kExpectedFirmwareVersion = QStringLiteral("25.05.001");
inline constexpr qint64 kMaxFirmwareImageBytes = 16 * 1024 * 1024;
// What fwUpdate answers when it refuses the image or the serial before the library is asked.
inline constexpr int kFirmwareUploadRefused = -301;

class ConnectionController {
public:
    ScreenshotController screenshotController;
    QString selectedDevice = QStringLiteral("Offline");
    QStringList deviceList{QStringLiteral("Offline")};  // insertion order, no repeats
    QString fwVersion = kExpectedFirmwareVersion;
    bool scanning = false;
    bool fwMode = false;
    bool fwUpdateRunning = false;
    bool configChangeRunning = false;
    QString selectedSerial;
    QMap<QString, int> deviceIdBySerial;

    // Also makes the model's settings poll call callbackSettings.
    ConnectionController(ConnectionModel& model, GenericComm& comm, Device& device, SettingsModel& settings,
                         ConnectionPeers& peers);

    // Called on the UI thread once the settings poll found the board or the host gone and the
    // program went to the matching state; the connection bar shows its notice.
    std::function<void()> connectionLostListener;

    // Connects the typed host, or disconnects the connected one.
    bool onConnectHost(const QString& host);
    // A listing that fails because the service is gone takes the program to the disconnected
    // state, as a lost connection does.
    void refreshDevices();
    // Firmware-update mode on or off: the board's link gives way to the service's HTTP link (or
    // back), and the board list is scanned again.
    void setFirmwareMode(bool on);
    // The host's poll, which runs while the host is connected: a service lost while no board's
    // settings poll runs (no board chosen, or the firmware-update mode) is followed as with a
    // board.
    void pollHost();
    // False also when the board was lost by the poll that ends the connect.
    bool onConnectMCU(int id);
    void disconnectDevice();
    void getFWVersion(int id);
    bool isOldFW() const;
    // Starts the upload of a .zip image to a scanned board; the callback gets (sequence, status)
    // at the completion, after fwUpdateRunning fell and, on success, fwVersion became the
    // expected one. A refused start is answered and nothing else happens.
    int fwUpdate(const QString& serial, const QString& path, NativeListener callback);
    bool changeSlot(int slot);
    bool checkConnectionMCU();
    bool isDataExchGoingOn() const;
    bool isDataExchGoingOnWithoutContAcq() const;
    void callbackSettings(int timerId, int userValue);
    void refreshSettings();
    bool saveRegisterValue(int address, int value);

private:
    // True when the library no longer has the board or the host; the program is then offline,
    // without the host when the library forgot it.
    bool followLostConnection();
    // True when the program had the host and the library has it no longer, or a scan just found
    // no service (`serviceMissing`); the program is then disconnected, also in the library, out
    // of the firmware-update mode, and the lost-connection listener was told.
    bool followLostHost(bool serviceMissing = false);
    void rebuildDeviceList(const QMap<QString, bool>& bootloaderBySerial);
    bool isUploadableImage(const QString& path) const;

    ConnectionModel& model_;
    GenericComm& comm_;
    Device& device_;
    SettingsModel& settings_;
    ConnectionPeers& peers_;
};

}  // namespace vrlgui
