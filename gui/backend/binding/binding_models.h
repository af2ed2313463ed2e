// What the binding reads from and writes to the program's models, as narrow interfaces: the
// program's context adapts its models to them, tests give small fakes.
#pragma once

#include <QList>
#include <vector>
#include <QString>
#include <functional>
#include <optional>

#include "gui/backend/analysis/errors.h"
#include "gui/backend/binding/library_enums.h"
#include "gui/backend/dac/dac_model.h"
#include "gui/backend/results/histogram.h"
#include "gui/backend/results/inl.h"

namespace vrlgui {

// Settings that fix the sample buffer's geometry and the analyses' parameters.
class BindingSettings {
public:
    virtual ~BindingSettings() = default;
    virtual int sampleCount() const = 0;                 // N, the page size in samples
    virtual int getCacheBufferSize(int rate) const = 0;  // C, the buffer size for that rate
    virtual int getNoBytes() const = 0;                  // B, bytes per sample
    virtual int getINLLength() const = 0;
    virtual bool savingCodes() const = 0;  // a recording runs
    virtual void setSavingCodes(bool on) = 0;
    virtual long long codesToSave() const = 0;
    virtual QString fftWindow() const = 0;
    virtual double spectralLeakage() const = 0;  // kHz
    virtual double dcLeakage() const = 0;        // kHz
    virtual void setPeriodoOptions(const QString& family, int rate) = 0;
};

// The selected part and the register map.
class BindingDevice {
public:
    virtual ~BindingDevice() = default;
    virtual int sampleRate() const = 0;
    virtual void setSampleRate(int rate) = 0;
    virtual int requestedSampleRate() const = 0;
    virtual QString partNumber() const = 0;
    virtual QString familyName() const = 0;
    virtual DeviceType deviceType() const = 0;                 // of the selected part's family
    virtual int resolution() const = 0;                        // bits
    virtual void getCodes(std::vector<int>& words) const = 0;  // raw sample words to codes, in place
    virtual std::optional<int> registerSizeBits(int address) const = 0;
    virtual bool registerIsWritable(int address) const = 0;
};

// The recording that the code reader collects.
class BindingRecording {
public:
    virtual ~BindingRecording() = default;
    virtual std::vector<int>& savedCodes() = 0;
    virtual void saveResultCallback(bool complete) = 0;  // nothing when no callback is set
};

// The analysis controller's completions, which the facade binds to its requests.
class BindingCompletions {
public:
    virtual ~BindingCompletions() = default;
    virtual void callbackFFT(int sequence, int status) = 0;
    virtual void callbackINL(int sequence, int status) = 0;
    virtual void callbackHistogram(int sequence, int status) = 0;
    virtual void callbackCleanup(int sequence, int stage) = 0;
};

struct BindingModels {
    BindingSettings& settings;
    BindingDevice& device;
    BindingRecording& recording;
    Errors& errors;
    Histogram& histogram;
    INL& inl;
    DACModel& dac;
    std::function<void(bool)> setConfigChangeRunning;  // the connection controller's flag
};

}  // namespace vrlgui
