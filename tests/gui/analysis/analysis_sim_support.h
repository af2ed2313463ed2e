// A simulated service on free ports and the back end's analysis objects wired to the real
// library, connected to one simulated board.
#pragma once

#include "gui/backend/analysis/analysis_controller.h"
#include "gui/backend/analysis/analysis_model.h"
#include "gui/backend/analysis/analysis_recording.h"
#include "gui/backend/analysis/errors.h"
#include "gui/backend/binding/binding_models.h"
#include "gui/backend/dac/dac_model.h"
#include "gui/backend/device/device.h"
#include "gui/backend/facade/generic_comm.h"
#include "gui/backend/results/histogram.h"
#include "gui/backend/results/inl.h"
#include "gui/backend/settings/settings_model.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qvtr::sim {
class SimServer;
}

namespace vrlgui::test {

// The binding's view of SettingsModel.
class SettingsAdapter final : public BindingSettings {
 public:
  explicit SettingsAdapter(SettingsModel& s, Device& d) : s_(s), d_(d) {}
  int sampleCount() const override { return s_.sampleCount; }
  int getCacheBufferSize(int rate) const override { return s_.getCacheBufferSize(rate); }
  int getNoBytes() const override { return s_.getNoBytes(); }
  int getINLLength() const override { return s_.getINLLength().value_or(0); }
  bool savingCodes() const override { return s_.savingCodes; }
  void setSavingCodes(bool on) override { s_.savingCodes = on; }
  long long codesToSave() const override { return s_.codesToSave; }
  QString fftWindow() const override { return s_.fftWindow; }
  double spectralLeakage() const override { return s_.spectralLeakage; }
  double dcLeakage() const override { return s_.dcLeakage; }
  void setPeriodoOptions(const QString&, int rate) override {
    s_.setPeriodoOptions(d_.info.family, rate);
  }

 private:
  SettingsModel& s_;
  Device& d_;
};

// The binding's view of Device.
class DeviceAdapter final : public BindingDevice {
 public:
  explicit DeviceAdapter(Device& d) : d_(d) {}
  int sampleRate() const override { return d_.info.sampleRate; }
  void setSampleRate(int rate) override { d_.info.sampleRate = rate; }
  int requestedSampleRate() const override { return d_.info.requestedSampleRate; }
  QString partNumber() const override { return d_.info.partNumber; }
  QString familyName() const override { return d_.info.family.name; }
  DeviceType deviceType() const override { return d_.info.family.deviceType; }
  int resolution() const override { return d_.info.resolution; }
  void getCodes(std::vector<int>& words) const override { d_.info.getCodes(words); }
  std::optional<int> registerSizeBits(int address) const override {
    if (!d_.registerSizeBits.contains(address)) return std::nullopt;
    return d_.registerSizeBits.value(address);
  }
  bool registerIsWritable(int address) const override {
    return d_.registerIsWritable.value(address, false);
  }

 private:
  Device& d_;
};

// The simulator with the given board options, on free loopback ports, and a back end connected
// to board 1 in firmware acquisition mode.
class AnalysisRig {
 public:
  explicit AnalysisRig(const std::vector<std::string>& boardOptions);
  ~AnalysisRig();

  bool ok() const { return error.empty(); }
  // Runs the event loop until the condition holds or the time is up.
  bool waitFor(const std::function<bool()>& condition, int timeoutMs = 15000);
  // Arms a simulator fault, as its command channel takes it.
  bool armFault(const std::string& words);

  std::string error;
  QTemporaryDir home;
  std::unique_ptr<qvtr::sim::SimServer> server;
  Device device;
  SettingsModel settings{device};
  Errors errors;
  Histogram histogram;
  INL inl{16};
  DACModel dac;
  SettingsAdapter settingsAdapter{settings, device};
  DeviceAdapter deviceAdapter{device};
  std::unique_ptr<AnalysisModel> model;
  std::unique_ptr<AnalysisRecording> recording;
  std::unique_ptr<GenericComm> comm;
  std::unique_ptr<AnalysisController> controller;
  int connectionBarRepaints = 0;
  int mainPanelRepaints = 0;
  std::int64_t monotonicMs = 0;  // the controller's clock, moved by the tests
};

}  // namespace vrlgui::test
