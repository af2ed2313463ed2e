// Intermediate attribute classes of the ADC families; they add nothing but their type.
#pragma once

#include "dal/core/catalog/device_attr.h"

namespace qvtr {

class DevAttr_adc : public DeviceAttr {};
class DevAttr_sar : public DevAttr_adc {};
class DevAttr_ds : public DevAttr_adc {};

}  // namespace qvtr
