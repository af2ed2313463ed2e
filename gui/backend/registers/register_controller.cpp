/*
 * Moves register values between the chip (through RegisterAccess), the register map's bit fields
 * in Device, and CSV register files. The fields are the app's copy of each register.
 * importRegisterIntoApp splits a raw value into them, which reads, resets and imports all use.
 * getRegValueFromApp recomposes the value for writes and exports. Successful reads and every save
 * end by refreshing the delta-sigma rate cache and calling the repaint hooks. The saver, picker
 * and clock are injected and may be empty.
 */
#include "gui/backend/registers/register_controller.h"

#include "gui/backend/analysis/errors.h"
#include "gui/backend/device/device.h"
#include "gui/backend/results/csv_text.h"
#include "gui/backend/results/import_file.h"
#include "gui/backend/results/number_text.h"

#include <limits>

namespace vrlgui {

namespace {

// Width used when the map gives a register no size, or a non-positive one.
constexpr int kDefaultRegisterBits = 8;

// Example: width 3 gives 0b111. Width 0 or less gives 0 (no bits), and 64 or more gives all ones,
// which avoids a full-width shift.
std::uint64_t widthMask(int width) {
    if (width <= 0) return 0;
    if (width >= 64) return ~std::uint64_t{0};
    return (std::uint64_t{1} << width) - 1;
}

// Bits lsb..msb of a field; a missing lsb counts as 0, a missing msb as -1 (no bits).
int fieldLsb(const BitField& f) { return f.lsb.value_or(0); }
// Example: lsb 4 and msb 7 give width 4. A missing msb gives width -lsb, which is at most 0, so
// the field masks to no bits.
int fieldWidth(const BitField& f) { return f.msb.value_or(-1) - fieldLsb(f) + 1; }

void call(const std::function<void()>& hook) {
    if (hook) hook();
}

}  // namespace

RegisterController::RegisterController(Device& device, RegisterAccess& chip, Errors& errors, RegisterHooks hooks,
                                       SaveToDownloads saver, PickFileToOpen picker, UtcClock clock)
    : device_(device),
      chip_(chip),
      errors_(errors),
      hooks_(std::move(hooks)),
      saver_(std::move(saver)),
      picker_(std::move(picker)),
      clock_(std::move(clock)) {}

int RegisterController::registerWidth(int address) const {
    const int bits = device_.registerSizeBits.value(address, kDefaultRegisterBits);
    return bits > 0 ? bits : kDefaultRegisterBits;
}

void RegisterController::importRegisterIntoApp(int address, std::int64_t value) {
    const auto it = device_.fieldsByRegister.constFind(address);
    if (it == device_.fieldsByRegister.constEnd()) return;
    const auto raw = static_cast<std::uint64_t>(value);
    for (const BitFieldPtr& field : *it) {
        if (!field) continue;
        const int lsb = fieldLsb(*field);
        const int width = fieldWidth(*field);
        // Example: value 0xB4 into a field at lsb 4 with width 4 gives 0xB. An lsb outside 0..63
        // cannot be shifted by, so that field gets 0.
        const std::uint64_t bits = lsb >= 0 && lsb < 64 ? (raw >> lsb) & widthMask(width) : 0;
        field->value = static_cast<qint64>(bits);
    }
}

std::int64_t RegisterController::getRegValueFromApp(int address) const {
    std::uint64_t sum = 0;
    const auto it = device_.fieldsByRegister.constFind(address);
    if (it == device_.fieldsByRegister.constEnd()) return 0;
    for (const BitFieldPtr& field : *it) {
        if (!field || !field->value) continue;
        const int lsb = fieldLsb(*field);
        if (lsb < 0 || lsb >= 64) continue;
        // A value wider than its field would spill into its neighbours.
        const std::uint64_t bits = static_cast<std::uint64_t>(*field->value) & widthMask(fieldWidth(*field));
        sum += bits << lsb;
    }
    return static_cast<std::int64_t>(sum);
}

bool RegisterController::refreshRegisterFields() {
    // A part without registers gives nothing to read, which is no read.
    if (device_.registerAddresses.isEmpty()) {
        errors_.append(QStringLiteral("Failed reading registers! \n"));
        call(hooks_.repaintRegisterView);
        return false;
    }
    // Reading stops at the first failure. Registers read before it already hold the chip's values,
    // while later ones keep their old fields.
    for (int address : device_.registerAddresses) {
        const std::optional<std::int64_t> value = chip_.read(address);
        if (!value) {
            errors_.append(QStringLiteral("Failed reading registers! \n"));
            call(hooks_.repaintRegisterView);
            return false;
        }
        importRegisterIntoApp(address, *value);
    }
    // The rate cache is refreshed only after every read succeeded, using the fields just read.
    refreshMaxSampleRate();
    call(hooks_.repaintRegisterView);
    call(hooks_.repaintMainPanel);
    return true;
}

bool RegisterController::saveRegister(int address) {
    const std::int64_t value = getRegValueFromApp(address);
    bool written = false;
    // A register the map does not mark writable is never sent to the chip, yet the rate cache and
    // main panel still refresh.
    if (device_.registerIsWritable.value(address, false)) written = chip_.write(address, value);
    refreshMaxSampleRate();
    call(hooks_.repaintMainPanel);
    return written;
}

void RegisterController::revertRegisters2Default() {
    // Only the app's fields change; an address with no reset value gets 0.
    for (int address : device_.registerAddresses) {
        importRegisterIntoApp(address, device_.registerResetValue.value(address, 0));
    }
}

QByteArray RegisterController::registersText() const {
    CsvWriter csv;
    for (int address : device_.registerAddresses) {
        // One row per address in registerAddresses order: the address, then the composed value,
        // both as integers.
        csv.addRow({integerText(address), integerText(getRegValueFromApp(address))});
    }
    return QByteArray::fromStdString(csv.text());
}

std::optional<QString> RegisterController::saveRegistersToFile() {
    // An empty file would pass for the registers of a part.
    if (!saver_ || device_.registerAddresses.isEmpty()) return std::nullopt;
    const auto now = clock_ ? clock_() : std::chrono::system_clock::now();
    return saver_(QStringLiteral("Registers_") + fileTimeStamp(now), QStringLiteral("csv"), registersText());
}

bool RegisterController::importRegistersFromText(const QByteArray& text) {
    if (text.size() > kMaxImportBytes) return false;
    const auto rows = parseCsv(std::string_view(text.constData(), static_cast<size_t>(text.size())));
    if (!rows || rows->empty()) return false;
    // The whole file is checked before any register changes.
    std::vector<std::pair<int, std::int64_t>> values;
    for (const CsvRow& row : *rows) {
        if (row.size() < 2) return false;
        const auto address = parseInteger(row[0]);
        const auto value = parseInteger(row[1]);
        if (!address || !value) return false;
        // A row whose address is outside int range, or not in this part's map, is skipped without
        // failing the import. A malformed number or an out-of-width value fails the whole import.
        if (*address < 0 || *address > std::numeric_limits<int>::max()) continue;
        const int addr = static_cast<int>(*address);
        if (!device_.fieldsByRegister.contains(addr)) continue;  // not in this part's map
        // Example: an 8-bit register accepts 0..255, and 256 or a negative value rejects the whole
        // file.
        if (*value < 0 || static_cast<std::uint64_t>(*value) > widthMask(registerWidth(addr))) {
            return false;
        }
        values.emplace_back(addr, *value);
    }
    for (const auto& [address, value] : values) importRegisterIntoApp(address, value);
    call(hooks_.repaintRegisterView);
    return true;
}

std::optional<bool> RegisterController::importRegistersFromFile() {
    if (!picker_) return std::nullopt;
    const std::optional<QString> path = picker_(QStringLiteral("csv"));
    if (!path) return std::nullopt;
    const std::optional<QByteArray> text = readImportFile(*path, kMaxImportBytes);
    // An unreadable or oversized file yields false, as does text that fails the import.
    return text && importRegistersFromText(*text);
}

void RegisterController::refreshMaxSampleRate() {
    // For any other part, both ends of the rate cache are cleared to none.
    if (device_.info.family.deviceType != DeviceType::mdt_DS_ADC) {
        device_.info.setMaxSampleRateInCache(std::nullopt, std::nullopt);
        return;
    }
    int osr = 256;
    if (const std::optional<QString> name = device_.getFieldCurrentEnumeratedName()) {
        // Only a whole number is a ratio; anything else keeps the default.
        if (auto parsed = parseInteger(name->toStdString());
            parsed && *parsed >= 0 && *parsed <= std::numeric_limits<int>::max()) {
            osr = static_cast<int>(*parsed);
        }
    }
    chip_.pushOsr(osr);
    int azmux = 0;
    // A map without an AZ_MUX field, or a field without a value, pushes 0.
    if (const BitFieldPtr field = device_.fieldsByName.value(QStringLiteral("AZ_MUX"))) {
        azmux = static_cast<int>(field->value.value_or(0));
    }
    chip_.pushAzmux(azmux);
    // The range is read after both pushes, so it reflects the ratio and the AZ_MUX value just
    // sent.
    const auto [low, high] = chip_.maxSampleRateRange();
    device_.info.setMaxSampleRateInCache(low, high);
}

}  // namespace vrlgui
