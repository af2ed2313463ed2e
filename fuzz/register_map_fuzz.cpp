// The desktop program's register-map reader on any text, and the promises it makes about the
// maps it fills: all of them or none, and every field filed under a register of the map.
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

#include "gui/backend/device/device.h"

namespace {

// The reader reports each refused map on the debug output; a fuzzer run would drown in it.
void DropMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

void Check(bool promise) {
    if (!promise) __builtin_trap();
}

void CheckEmpty(const vrlgui::Device& d) {
    Check(d.fieldsByName.isEmpty() && d.fieldNameByOrder.isEmpty() && d.fieldsByRegister.isEmpty() &&
          d.registerAddresses.isEmpty() && d.registerAddressByName.isEmpty() && d.registerNameByAddress.isEmpty() &&
          d.registerSizeBits.isEmpty() && d.registerIsNonVolatile.isEmpty() && d.registerIsWritable.isEmpty() &&
          d.registerResetValue.isEmpty());
}

void CheckFilled(const vrlgui::Device& d) {
    Check(!d.registerAddresses.isEmpty());
    for (auto it = d.fieldsByRegister.constBegin(); it != d.fieldsByRegister.constEnd(); ++it) {
        Check(d.registerAddresses.contains(it.key()));
        for (const vrlgui::BitFieldPtr& field : it.value()) {
            Check(field != nullptr);
            Check(field->registerAddress == it.key());
        }
    }
    for (const vrlgui::BitFieldPtr& field : d.fieldsByName) Check(field != nullptr);
    // fieldsByName is keyed by a field's first child and fieldNameByOrder holds its <name>: the two
    // need not meet, so only the pointers are checked.
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (qInstallMessageHandler(DropMessages), true);
    (void)quiet;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    vrlgui::Device device;
    if (device.parseBitFieldsandPopulateDevice(text)) {
        CheckFilled(device);
    } else {
        CheckEmpty(device);
    }
    device.clearRegisterMap();
    CheckEmpty(device);
    return 0;
}
