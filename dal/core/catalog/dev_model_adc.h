// Intermediate model classes of the ADC families; they add nothing but their type.
#pragma once

#include "dal/core/catalog/device_model.h"

namespace qvtr {

class DevModel_adc : public DeviceModel {
protected:
    using DeviceModel::DeviceModel;
};

class DevModel_sar : public DevModel_adc {
protected:
    using DevModel_adc::DevModel_adc;
};

}  // namespace qvtr
