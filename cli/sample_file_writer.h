// The console's sample files, without header: CSV with one signed code per line ("%d", CR LF), or
// binary with each code's low 16 bits, little-endian, back to back.
#pragma once

#include <cstdint>

#include "cli/output_file.h"

namespace qvtr {

class DeviceAttr;

enum class SampleFileFormat { kCsv, kBinary16 };

// A sample file's records: one sample each, a line or a 16-bit word.
inline OutputRecords SampleFileRecords(SampleFileFormat format) {
    return format == SampleFileFormat::kBinary16 ? OutputRecords::kSampleWords : OutputRecords::kSampleLines;
}

// Decodes count raw sample words of the part (DeviceAttr::DecodeSamples) and appends their codes
// to the file. False when the part has no sample format or a write failed.
bool WriteSamples(const uint8_t* raw, uint32_t count, SampleFileFormat format, const DeviceAttr& attr,
                  OutputFile& file);

}  // namespace qvtr
