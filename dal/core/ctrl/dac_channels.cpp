/*
 * Checks calls aimed at the active DAC model before passing them on. Each call fetches the model
 * from the catalogue, refuses a non-DAC model, an unknown channel or a running injection with its
 * own status, then delegates to DevModel_dac. The shared_ptr keeps the model alive for the whole
 * call.
 */
#include "dal/core/ctrl/dac_channels.h"

#include <limits>
#include <memory>

#include "dal/core/catalog/dev_model_dac.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/status/api_error_code.h"

namespace qvtr {

namespace {

// Null when no model is active or the active model is not a DAC.
std::shared_ptr<DevModel_dac> DacModel(DeviceManager& catalogue) {
    return std::dynamic_pointer_cast<DevModel_dac>(catalogue.GetActiveModel());
}

bool HasChannel(const DevModel_dac& model, uint32_t channel) { return channel < model.Attr().GetNoChannels(); }

}  // namespace

int32_t DacSetSignalInCodes(DeviceManager& catalogue, bool injectionBusy, uint32_t channel, uint32_t signal,
                            uint32_t frequency, int32_t minimumCode, int32_t maximumCode, int32_t dcCode) {
    // The signal kind is checked before the model is fetched, so a bad kind is reported even when
    // no DAC is active.
    if (signal > SIGNAL_DC) {
        return API_ERR_INVALID_INPUT;
    }
    auto model = DacModel(catalogue);
    if (!model) {
        return API_ERR_NOT_DAC_MODEL;
    }
    // The frequency must fit int32_t because the model takes it as a signed value.
    if (!HasChannel(*model, channel) || frequency > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        return API_ERR_INVALID_INPUT;
    }
    if (injectionBusy) {
        return API_ERR_INJECTION_RUNNING;
    }
    return model->SetSignalInCodes(channel, static_cast<int32_t>(signal), static_cast<int32_t>(frequency), minimumCode,
                                   maximumCode, dcCode);
}

int32_t DacPrepareSignalInjection(DeviceManager& catalogue, bool injectionBusy, const uint32_t* channels,
                                  uint32_t count, uint32_t requestedRate, uint32_t& actualRate) {
    auto model = DacModel(catalogue);
    if (!model) {
        return API_ERR_NOT_DAC_MODEL;
    }
    if (injectionBusy) {
        return API_ERR_INJECTION_RUNNING;
    }
    // The model refuses a null list, repeated channels and channels the part does not have.
    return model->PrepareSignalInjection(channels, count, requestedRate, actualRate);
}

int32_t DacGetOutputs(DeviceManager& catalogue, uint32_t channel, std::vector<int32_t>& codes) {
    // The vector is emptied first, so every refusal made here leaves it empty.
    codes.clear();
    auto model = DacModel(catalogue);
    if (!model) {
        return API_ERR_NOT_DAC_MODEL;
    }
    if (!HasChannel(*model, channel)) {
        return API_ERR_INVALID_INPUT;
    }
    // The model's own table lives only until the next preparation.
    return model->CopyOutputs(channel, codes);
}

}  // namespace qvtr
