// The firmware bridge of the SAR ADC family. The intermediate classes only give the family tree
// its shape; the SAR bridge behaves exactly as FwBridge.
#pragma once

#include "dal/link/fw_bridge.h"

namespace qvtr {

class FwBridge_dev : public FwBridge {
public:
    using FwBridge::FwBridge;
};

class FwBridge_adc : public FwBridge_dev {
public:
    using FwBridge_dev::FwBridge_dev;
};

class FwBridge_sar : public FwBridge_adc {
public:
    using FwBridge_adc::FwBridge_adc;
};

class FwBridge_74x0 : public FwBridge_sar {
public:
    using FwBridge_sar::FwBridge_sar;
};

}  // namespace qvtr
