// Enumerations of the device catalogue, shared by the library, the console program and the
// simulator.
#pragma once

#include <cstdint>

namespace qvtr {

enum DeviceType : int32_t {
    DEVICE_TYPE_SAR_ADC = 0,
    DEVICE_TYPE_DS_ADC = 1,
    DEVICE_TYPE_DAC = 2,
};

// Row numbers of the family table.
enum DeviceFamilyId : int32_t {
    DEVICE_FAMILY_74X0 = 0,
    DEVICE_FAMILY_82XR = 1,
    DEVICE_FAMILY_6KXBX = 2,
    DEVICE_FAMILY_6KXDX = 3,
};

// The SAR family's rate codes; 0 means none or not found.
enum SampleRateCode : uint32_t {
    SAMPLE_RATE_CODE_NONE = 0,
    SAMPLE_RATE_50_KSPS = 1,
    SAMPLE_RATE_100_KSPS = 2,
    SAMPLE_RATE_125_KSPS = 3,
    SAMPLE_RATE_200_KSPS = 4,
    SAMPLE_RATE_250_KSPS = 5,
    SAMPLE_RATE_400_KSPS = 6,
    SAMPLE_RATE_500_KSPS = 7,
    SAMPLE_RATE_800_KSPS = 8,
    SAMPLE_RATE_1000_KSPS = 9,
};

enum InputMode : int32_t {
    INPUT_MODE_SINGLE_ENDED = 0,
    INPUT_MODE_DIFFERENTIAL = 1,
    INPUT_MODE_CONFIGURABLE = 2,
};

enum EncodingScheme : int32_t {
    ENCODING_UNSIGNED_BINARY = 0,
    ENCODING_TWOS_COMPLEMENT = 1,
};

}  // namespace qvtr
