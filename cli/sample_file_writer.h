// The console's sample files, without header: CSV with one signed code per line ("%d", CR LF), or
// binary with each code's low 16 bits, little-endian, back to back.
#pragma once

#include <cstdint>

namespace qvtr {

class DeviceAttr;
class OutputFile;

enum class SampleFileFormat { kCsv, kBinary16 };

// Decodes count raw sample words of the part (DeviceAttr::DecodeSamples) and appends their codes
// to the file. False when the part has no sample format or a write failed.
bool WriteSamples(const uint8_t* raw, uint32_t count, SampleFileFormat format, const DeviceAttr& attr,
                  OutputFile& file);

}  // namespace qvtr
