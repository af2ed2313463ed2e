// Small stand-ins for the models the binding reads and writes, and one place that holds them.
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "gui/backend/analysis/errors.h"
#include "gui/backend/binding/binding_models.h"
#include "gui/backend/dac/dac_model.h"
#include "gui/backend/results/histogram.h"
#include "gui/backend/results/inl.h"

namespace vrlgui::test {

class FakeDevice;

class FakeSettings : public BindingSettings {
public:
    explicit FakeSettings(const FakeDevice& device) : device_(device) {}
    int sampleCount() const override { return n; }
    int getCacheBufferSize(int rate) const override {
        auto it = cacheByRate.find(rate);
        int size = it == cacheByRate.end() ? cacheDefault : it->second;
        return size < n ? n : size;
    }
    int getNoBytes() const override;
    int getINLLength() const override { return inlLength; }
    bool savingCodes() const override { return saving; }
    void setSavingCodes(bool on) override { saving = on; }
    long long codesToSave() const override { return toSave; }
    QString fftWindow() const override { return window; }
    double spectralLeakage() const override { return spectral; }
    double dcLeakage() const override { return dc; }
    void setPeriodoOptions(const QString& family, int rate) override {
        periodoFamily = family;
        periodoRate = rate;
    }

    int n = 4096;
    int cacheDefault = 16384;
    std::map<int, int> cacheByRate;
    int inlLength = 1 << 18;
    bool saving = false;
    long long toSave = 5000000;
    QString window = QStringLiteral("Blackman");
    double spectral = 2;
    double dc = 2;
    QString periodoFamily;
    std::optional<int> periodoRate;

private:
    const FakeDevice& device_;
};

class FakeDevice : public BindingDevice {
public:
    int sampleRate() const override { return rate; }
    void setSampleRate(int value) override { rate = value; }
    int requestedSampleRate() const override { return requested; }
    QString partNumber() const override { return part; }
    QString familyName() const override { return family; }
    DeviceType deviceType() const override { return type; }
    int resolution() const override { return bits; }
    // Words aligned to the top bit of their bytes; two's complement or unsigned.
    void getCodes(std::vector<int>& words) const override;
    std::optional<int> registerSizeBits(int address) const override {
        auto it = sizes.find(address);
        return it == sizes.end() ? std::nullopt : std::optional<int>(it->second);
    }
    bool registerIsWritable(int address) const override { return writable.count(address) != 0 && writable.at(address); }

    int rate = 1000;
    int requested = 1000;
    QString part = QStringLiteral("TQS7430D-10");
    QString family = QStringLiteral("TQS74x0");
    DeviceType type = DeviceType::mdt_SAR_ADC;
    int bits = 16;
    bool twosComplement = true;
    std::map<int, int> sizes;
    std::map<int, bool> writable;
};

class FakeRecording : public BindingRecording {
public:
    std::vector<int>& savedCodes() override { return saved; }
    void saveResultCallback(bool complete) override { completions.push_back(complete); }
    std::vector<int> saved;
    std::vector<bool> completions;
};

// The models of one binding, each the test's own.
struct FakeModels {
    FakeDevice device;
    FakeSettings settings{device};
    FakeRecording recording;
    Errors errors;
    Histogram histogram;
    INL inl{16};
    DACModel dac;
    std::vector<bool> configChanges;

    BindingModels models() {
        return BindingModels{settings,  device, recording, errors,
                             histogram, inl,    dac,       [this](bool on) { configChanges.push_back(on); }};
    }
};

// Absolute paths of the real library and of the stand-in.
std::string RealLibraryPath();
std::string StandInLibraryPath();

// Codes of a sine that repeats exactly `cycles` times in n samples, at `amplitude` of full scale.
std::vector<int> CoherentSine(int n, int cycles, int bits, double amplitude);

// Codes as the raw little-endian words of the binding's buffer for that resolution.
std::vector<int> RawWords(const std::vector<int>& codes, int bits);
// The words' low `bytes` bytes each, least significant first.
std::vector<std::uint8_t> Bytes(const std::vector<int>& raw, int bytes);

}  // namespace vrlgui::test
