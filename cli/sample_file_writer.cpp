/*
 * Decodes raw samples in steps of at most 65536 into a reused code buffer. Each step is formatted
 * into a reused text buffer and written in one call, so memory stays fixed whatever the count.
 */
#include "cli/sample_file_writer.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "cli/output_file.h"
#include "dal/core/catalog/device_attr.h"

namespace qvtr {
namespace {

// Samples decoded and formatted per step, so that a long acquisition needs no second copy.
constexpr uint32_t kStepSamples = 65536;
// "-8388608\r\n" is the longest line a 24-bit part gives; 12 leaves room for any int32.
constexpr size_t kMaxCsvLine = 13;

}  // namespace

bool WriteSamples(const uint8_t* raw, uint32_t count, SampleFileFormat format, const DeviceAttr& attr,
                  OutputFile& file) {
    const uint32_t bytesPerSample = attr.GetBytesPerSample();
    if (bytesPerSample < 1 || bytesPerSample > 3) return false;
    // An empty count succeeds before the pointer is checked, so a null raw is accepted then and
    // nothing is written.
    if (count == 0) return true;
    if (raw == nullptr) return false;
    std::vector<int32_t> codes(std::min(count, kStepSamples));
    std::vector<char> text(format == SampleFileFormat::kCsv ? codes.size() * kMaxCsvLine : codes.size() * 2);
    for (uint32_t done = 0; done < count;) {
        const uint32_t step = std::min(count - done, kStepSamples);
        // The byte offset is computed in size_t, since done times three bytes can pass 32 bits.
        if (attr.DecodeSamples(raw + static_cast<size_t>(done) * bytesPerSample, codes.data(), step) != 0) return false;
        char* out = text.data();
        for (uint32_t k = 0; k < step; ++k) {
            if (format == SampleFileFormat::kCsv) {
                // The limit leaves the last two of the 13 bytes for CR LF; the longest int32,
                // "-2147483648", needs 11.
                out = std::to_chars(out, out + kMaxCsvLine - 2, codes[k]).ptr;
                *out++ = '\r';
                *out++ = '\n';
            } else {
                // Only the low 16 bits are kept, low byte first: -1 gives bytes FF FF, and a
                // 24-bit code 0x012345 gives 45 23.
                const auto word = static_cast<uint16_t>(codes[k]);
                *out++ = static_cast<char>(word & 0xFF);
                *out++ = static_cast<char>(word >> 8);
            }
        }
        if (!file.Write(text.data(), static_cast<size_t>(out - text.data()))) return false;
        done += step;
    }
    return true;
}

}  // namespace qvtr
