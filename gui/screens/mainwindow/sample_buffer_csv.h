// The sample buffer as a CSV file: one code per row, CR LF after every row. Reading takes the
// first field of each of the first `sampleCount` lines and accepts the file only when every one
// is a whole number within the part's code range, so nothing is written from a bad file.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace vrlgui {

// The most samples the program ever holds in its sample buffer: the settings' buffer for the
// fastest rate (2,097,152 samples at 10,000 ksps) is larger than any sample count, including the
// generic-SPI ones (at most 16 x 32,768: the library's 25-microsecond period quantum keeps
// their rate at 40,000 samples per second).
inline constexpr qint64 kMostBufferSamples = 2097152;
// The widest line of a sample file: a quoted 32-bit code and CR LF ("\"-2147483648\"\r\n"). The
// first `sampleCount` lines of a file that reads lie within its first sampleCount times this many
// bytes, so no more of any file is read: 246 KB at the default 16,384 samples.
inline constexpr qint64 kWidestSampleLineBytes = 15;
// A sample file above this is refused unread. It holds the longest recording the program writes
// (20 seconds at 1000 ksps: 20,971,520 rows of at most 8 bytes, 168 MB); only its start is read.
inline constexpr qint64 kMaxSampleFileBytes = qint64{256} * 1024 * 1024;

QByteArray codesToCsv(const std::vector<int>& codes);

// Lines end in CR LF; a field between double quotes may hold line ends and commas.
std::optional<std::vector<int>> codesFromCsv(const QByteArray& text, int sampleCount, int64_t minCode, int64_t maxCode);

}  // namespace vrlgui
