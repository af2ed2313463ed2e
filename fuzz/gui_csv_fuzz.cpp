// The desktop program's CSV reader and number texts on any text, and the register-file import
// on the same text against a small register map: a refused file changes no field, an accepted
// one leaves every field within its width, and the register values it leaves import again.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/backend/analysis/errors.h"
#include "gui/backend/device/device.h"
#include "gui/backend/registers/register_controller.h"
#include "gui/backend/results/csv_text.h"
#include "gui/backend/results/number_text.h"

namespace {

// Swallows every Qt message so that the run's output stays quiet.
void DropMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// A broken promise becomes a trap, which the fuzzer reports as a crash.
void Check(bool promise) {
    if (!promise) __builtin_trap();
}

// An 8-bit register with two fields, a 16-bit one with one, and a 24-bit read-only one.
constexpr const char* kMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<device>
  <name>FUZZ</name>
  <groups>
    <group>
      <name>Main</name>
      <registers>
        <register>
          <address>0x01</address><name>CONFIG</name><size>8</size><access>read-write</access>
          <resetValue>0x5A</resetValue>
          <fields>
            <field><name>HI</name><bitRange>[7:4]</bitRange><description>high</description><enumeratedValues/></field>
            <field><name>LO</name><bitRange>[3:0]</bitRange><description>low</description><enumeratedValues/></field>
          </fields>
        </register>
        <register>
          <address>0x02</address><name>GAIN</name><size>16</size><access>read-write</access>
          <resetValue>0x0</resetValue>
          <fields>
            <field><name>GAIN_CODE</name><bitRange>[15:0]</bitRange><description>gain</description><enumeratedValues/></field>
          </fields>
        </register>
        <register>
          <address>0x10</address><name>DATA</name><size>24</size><access>read-only</access>
          <fields>
            <field><name>DATA_CODE</name><bitRange>[23:0]</bitRange><description>data</description><enumeratedValues/></field>
          </fields>
        </register>
      </registers>
    </group>
  </groups>
</device>
)";

// The import never touches the chip; any use of it is a fault.
class NoChip : public vrlgui::RegisterAccess {
public:
    std::optional<std::int64_t> read(int) override { __builtin_trap(); }
    bool write(int, std::int64_t) override { __builtin_trap(); }
    void pushOsr(int) override { __builtin_trap(); }
    void pushAzmux(int) override { __builtin_trap(); }
    std::pair<std::optional<int>, std::optional<int>> maxSampleRateRange() override { __builtin_trap(); }
};

// One register map with a controller over it. reset() sets every field to 7 before each import so
// that untouched() can tell whether a refused import wrote anything.
struct Registers {
    vrlgui::Device device;
    NoChip chip;
    vrlgui::Errors errors;
    // The clock always returns the epoch, so any time the controller takes is the same on every
    // input.
    vrlgui::RegisterController controller{device, chip, errors, vrlgui::RegisterHooks{}, nullptr, nullptr, [] {
                                              return std::chrono::system_clock::time_point{};
                                          }};

    // The fixed map must parse, and a failure traps before any input is tried.
    Registers() { Check(device.parseBitFieldsandPopulateDevice(QString::fromUtf8(kMap))); }

    void reset() {
        for (const vrlgui::BitFieldPtr& field : device.fieldsByName) field->value = 7;
    }

    bool untouched() const {
        for (const vrlgui::BitFieldPtr& field : device.fieldsByName) {
            if (field->value != 7) return false;
        }
        return true;
    }

    bool withinWidths() const {
        for (const vrlgui::BitFieldPtr& field : device.fieldsByName) {
            // The width comes from the bit range: [7:4] gives 7 - 4 + 1 = 4. A field with neither
            // bound gets width 0, which allows only the value 0.
            const int width = field->msb.value_or(-1) - field->lsb.value_or(0) + 1;
            // A field left without a value, or holding a negative one, breaks the promise.
            if (!field->value || *field->value < 0) return false;
            // Widths of 63 and above are not bounded here, since the shift would overflow. For
            // [7:4] the value must be below 16.
            if (width < 63 && *field->value >= (std::int64_t{1} << width)) return false;
        }
        return true;
    }
};

// Round trip: any integer or double read from the text must read back equal from the program's own
// rendering. NaN is compared with isnan because NaN never equals itself.
void CheckNumbers(std::string_view text) {
    if (const auto integer = vrlgui::parseInteger(text)) {
        Check(vrlgui::parseInteger(vrlgui::integerText(*integer)) == integer);
    }
    if (const auto real = vrlgui::parseDouble(text)) {
        const auto again = vrlgui::parseDouble(vrlgui::doubleText(*real));
        Check(again.has_value());
        Check(std::isnan(*real) ? std::isnan(*again) : *again == *real);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (qInstallMessageHandler(DropMessages), true);
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Every row the CSV reader returns must hold at least one field, and each field goes through
    // the number round trips.
    if (const auto rows = vrlgui::parseCsv(text)) {
        for (const vrlgui::CsvRow& row : *rows) {
            Check(!row.empty());
            for (const std::string& field : row) CheckNumbers(field);
        }
    }
    // The whole input is also tried as a single number.
    CheckNumbers(text);

    // Static so the map is parsed once. reset() restores the known field values for each input.
    static Registers registers;
    registers.reset();
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    // An accepted import must leave every field within its width, and its saved text must be
    // accepted again. A refused import must leave every field at 7.
    if (registers.controller.importRegistersFromText(bytes)) {
        Check(registers.withinWidths());
        // What the program would save now must import again.
        Check(registers.controller.importRegistersFromText(registers.controller.registersText()));
    } else {
        Check(registers.untouched());
    }
    return 0;
}
