// What the binding reads of the settings, the selected part and the recording, answered with the
// built-in defaults (16384 samples, the default part) while the program has no settings and
// device models to adapt. The context replaces these by adapters of those models.
#pragma once

#include <vector>

#include "gui/backend/binding/binding_models.h"

namespace vrlgui {

class BuiltInBindingSettings final : public BindingSettings {
public:
    int sampleCount() const override { return kSampleCount; }
    int getCacheBufferSize(int) const override { return kSampleCount; }
    int getNoBytes() const override { return 2; }
    int getINLLength() const override { return 64 << 16; }
    bool savingCodes() const override { return saving_; }
    void setSavingCodes(bool on) override { saving_ = on; }
    long long codesToSave() const override { return 5000000; }
    QString fftWindow() const override { return QStringLiteral("Blackman"); }
    double spectralLeakage() const override { return 2; }
    double dcLeakage() const override { return 2; }
    void setPeriodoOptions(const QString&, int) override {}

    static constexpr int kSampleCount = 16384;

private:
    bool saving_ = false;
};

class BuiltInBindingDevice final : public BindingDevice {
public:
    int sampleRate() const override { return rate_; }
    void setSampleRate(int rate) override { rate_ = rate; }
    int requestedSampleRate() const override { return rate_; }
    QString partNumber() const override { return QStringLiteral("TQS7430D-10"); }
    QString familyName() const override { return QStringLiteral("TQS74x0"); }
    DeviceType deviceType() const override { return DeviceType::mdt_SAR_ADC; }
    int resolution() const override { return 16; }
    void getCodes(std::vector<int>&) const override {}
    std::optional<int> registerSizeBits(int) const override { return std::nullopt; }
    bool registerIsWritable(int) const override { return false; }

private:
    int rate_ = 1000;
};

class BuiltInBindingRecording final : public BindingRecording {
public:
    std::vector<int>& savedCodes() override { return codes_; }
    void saveResultCallback(bool) override {}

private:
    std::vector<int> codes_;
};

}  // namespace vrlgui
