// The binding's narrow views of the program's models: the settings, the selected part, and the
// analysis model's recording, which exists only after the facade it needs.
#pragma once

#include <vector>

#include "gui/backend/analysis/analysis_model.h"
#include "gui/backend/binding/binding_models.h"
#include "gui/backend/device/device.h"
#include "gui/backend/settings/settings_model.h"

namespace vrlgui {

class SettingsBindingAdapter final : public BindingSettings {
public:
    SettingsBindingAdapter(SettingsModel& settings, Device& device) : settings_(settings), device_(device) {}
    int sampleCount() const override { return settings_.sampleCount; }
    int getCacheBufferSize(int rate) const override { return settings_.getCacheBufferSize(rate); }
    int getNoBytes() const override { return settings_.getNoBytes(); }
    // 0 when the length does not fit: the library refuses it instead of getting a wrapped one.
    int getINLLength() const override { return settings_.getINLLength().value_or(0); }
    bool savingCodes() const override { return settings_.savingCodes; }
    void setSavingCodes(bool on) override { settings_.savingCodes = on; }
    long long codesToSave() const override { return settings_.codesToSave; }
    QString fftWindow() const override { return settings_.fftWindow; }
    double spectralLeakage() const override { return settings_.spectralLeakage; }
    double dcLeakage() const override { return settings_.dcLeakage; }
    void setPeriodoOptions(const QString&, int rate) override {
        settings_.setPeriodoOptions(device_.info.family, rate);
    }

private:
    SettingsModel& settings_;
    Device& device_;
};

class DeviceBindingAdapter final : public BindingDevice {
public:
    explicit DeviceBindingAdapter(Device& device) : device_(device) {}
    int sampleRate() const override { return device_.info.sampleRate; }
    void setSampleRate(int rate) override { device_.info.sampleRate = rate; }
    int requestedSampleRate() const override { return device_.info.requestedSampleRate; }
    QString partNumber() const override { return device_.info.partNumber; }
    QString familyName() const override { return device_.info.family.name; }
    DeviceType deviceType() const override { return device_.info.family.deviceType; }
    int resolution() const override { return device_.info.resolution; }
    void getCodes(std::vector<int>& words) const override { device_.info.getCodes(words); }
    std::optional<int> registerSizeBits(int address) const override {
        if (!device_.registerSizeBits.contains(address)) return std::nullopt;
        return device_.registerSizeBits.value(address);
    }
    bool registerIsWritable(int address) const override { return device_.registerIsWritable.value(address, false); }

private:
    Device& device_;
};

// Goes to the analysis model once it is attached; until then to a list of its own.
class RecordingBindingAdapter final : public BindingRecording {
public:
    void attach(AnalysisModel* model) { model_ = model; }
    std::vector<int>& savedCodes() override { return model_ != nullptr ? model_->savedCodes : spare_; }
    void saveResultCallback(bool complete) override {
        if (model_ != nullptr && model_->saveResultCallback) model_->saveResultCallback(complete);
    }

private:
    AnalysisModel* model_ = nullptr;
    std::vector<int> spare_;
};

}  // namespace vrlgui
