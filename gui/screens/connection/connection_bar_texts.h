// The connection bar's fixed texts and the small readings of what the user chose: the serial in a
// board entry, the slot in a slot item, the firmware folder and the image offered first.
#pragma once

#include <QString>

#include <optional>

namespace vrlgui {

namespace connection_texts {
inline const QString kHostTooltip = QStringLiteral(
    "Insert service host name/IP address (Ex: localhost) and press the red circle to connect to the service");
inline const QString kExchangeOnConnect = QStringLiteral("Disconnect failed! Data Exchange is going on.");
inline const QString kConnectivityError =
    QStringLiteral("Error occured! Please check connectivity and that the service is running!");
inline const QString kConnectFailed = QStringLiteral(
    "Error occured! Please check connectivity and that the service is running! Also check host name is not empty!");
inline const QString kExchangeOnBoard = QStringLiteral("Disconnect failed! Data exchange is going on.");
inline const QString kExchangeOnSlot = QStringLiteral("Disconnect failed! Data exchange going on.");
// The controls without a text of their own that a data exchange blocks.
inline const QString kExchangeGoingOn = QStringLiteral("Data exchange is going on.");
inline const QString kPartFailed = QStringLiteral("Failed setting Device! Please reconnect!");
inline const QString kUpdateFailed = QStringLiteral("Update Failed!");
inline const QString kUpdateDone = QStringLiteral("Update Succesful!");
inline const QString kNewAcquisition = QStringLiteral("New aquisition is required for plot to be accurate.");
inline const QString kUnsupportedMode = QStringLiteral("Unsupported mode! Please set operation mode!");
inline const QString kFwUpdateText = QStringLiteral(" FW Update ");
inline const QString kFwUpdateTooltip = QStringLiteral(
    "If the device is not detected or the update fails, put the device in bootloader mode (Keep BOOT button "
    "pressed and click RESET button. The RUN and STATUS LEDs will blink alternately. Release the BOOT button.) "
    "and then presh refresh devices, select the device then press FW Update.");
inline const QString kDefaultHost = QStringLiteral("localhost");
inline const QString kFirmwareImage = QStringLiteral("tb58k11c_zemkor_hslinkr4_25.05.001.zip");
}  // namespace connection_texts

// The text after the first ':' of a board entry up to the first blank after it; empty when the
// entry has no ':'.
QString serialOfBoardEntry(const QString& entry);

// The whole number after the first blank of a slot item ("Slot 2" gives 2); 0 when there is none.
int slotOfItem(const QString& item);

// "<prefix>/firmware/", where the picker opens.
QString firmwareFolder(const QString& installPrefix);
// The image the path field offers first: the firmware folder and the expected image's name.
QString defaultFirmwarePath(const QString& installPrefix);

}  // namespace vrlgui
