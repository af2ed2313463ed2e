/*
 * Checks that WriteSamples turns a part's raw acquisition bytes into decoded codes, one per CRLF
 * line in CSV or as 16-bit little-endian words in binary. It covers several sample layouts, a long
 * acquisition, and a file that stops taking data. Each run looks up the part's attributes, derives
 * the sample count from the byte count, writes, saves and reads the file back.
 */
#include "cli/sample_file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/output_file.h"
#include "dal/core/catalog/device_manager.h"
#include "platform/testing/file_size_limit.h"
#include "tests/cli/temp_folder.h"

namespace qvtr {
namespace {

using test::ReadFileBytes;
using test::TempFolder;

std::string Written(const char* partNo, const std::vector<uint8_t>& raw, SampleFileFormat format) {
    std::unique_ptr<DeviceAttr> attr = DeviceManager::FindPartAttr(partNo);
    EXPECT_NE(attr, nullptr) << partNo;
    if (!attr) return {};
    TempFolder dir;
    auto file = OutputFile::Create(dir / "samples");
    // At two bytes per sample, as for the 16-bit part, six raw bytes become three codes; integer
    // division drops a trailing odd byte.
    const auto count = static_cast<uint32_t>(raw.size() / attr->GetBytesPerSample());
    EXPECT_TRUE(WriteSamples(raw.data(), count, format, *attr, *file));
    EXPECT_TRUE(file->Save());
    return ReadFileBytes(dir / "samples");
}

std::string Bytes(std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(WriteSamplesTest, CodesOfEachPartFormInCsvAndBinary) {
    struct Case {
        const char* part;
        std::vector<uint8_t> raw;
        std::string csv;
        std::string binary;
    };
    const Case cases[] = {
        // 16-bit two's complement.
        {"TQS7430D-10",
         {0xFE, 0xFF, 0xFF, 0x7F, 0x00, 0x80},
         "-2\r\n32767\r\n-32768\r\n",
         Bytes({0xFE, 0xFF, 0xFF, 0x7F, 0x00, 0x80})},
        // 12-bit two's complement in the top of a 16-bit word.
        {"TQS7410D-10", {0x10, 0x80, 0xF0, 0x7F}, "-2047\r\n2047\r\n", Bytes({0x01, 0xF8, 0xFF, 0x07})},
        // 12-bit unsigned.
        {"TQS7410-10", {0x10, 0x80, 0x00, 0x00}, "2049\r\n0\r\n", Bytes({0x01, 0x08, 0x00, 0x00})},
        // 24-bit delta-sigma: the binary form keeps the low 16 bits of each code.
        {"TQD821R", {0x01, 0x00, 0x80, 0x34, 0x12, 0x7F}, "-8388607\r\n8327732\r\n", Bytes({0x01, 0x00, 0x34, 0x12})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        EXPECT_EQ(Written(c.part, c.raw, SampleFileFormat::kCsv), c.csv);
        EXPECT_EQ(Written(c.part, c.raw, SampleFileFormat::kBinary16), c.binary);
    }
}

// Longer than one decoding step, so the steps' seams are covered too.
TEST(WriteSamplesTest, LongAcquisitionIsWrittenWhole) {
    std::unique_ptr<DeviceAttr> attr = DeviceManager::FindPartAttr("TQS7430D-10");
    constexpr uint32_t kCount = 200003;
    std::vector<uint8_t> raw(kCount * 2);
    std::string expected;
    for (uint32_t k = 0; k < kCount; ++k) {
        // Multiplying by 7919 and truncating to 16 bits spreads the codes over positive and
        // negative values; each is stored low byte first.
        const auto code = static_cast<int16_t>(k * 7919u);
        raw[2 * k] = static_cast<uint8_t>(code & 0xFF);
        raw[2 * k + 1] = static_cast<uint8_t>((code >> 8) & 0xFF);
        expected += std::to_string(code) + "\r\n";
    }
    TempFolder dir;
    auto file = OutputFile::Create(dir / "long.csv");
    ASSERT_TRUE(WriteSamples(raw.data(), kCount, SampleFileFormat::kCsv, *attr, *file));
    ASSERT_TRUE(file->Save());
    EXPECT_EQ(ReadFileBytes(dir / "long.csv"), expected);
}

// A disk that fills up while the samples are written: the write fails and nothing is saved.
TEST(WriteSamplesTest, FailsOnAFileThatTakesNoMoreData) {
    std::unique_ptr<DeviceAttr> attr = DeviceManager::FindPartAttr("TQS7430D-10");
    // Two MiB of 0x11 are 1048576 samples of 0x1111, each written as "4369\r\n", about six MiB of
    // CSV and far past the 64 KiB limit.
    std::vector<uint8_t> raw(2u << 20, 0x11);
    TempFolder dir;
    auto file = OutputFile::Create(dir / "full.csv");
    ASSERT_NE(file, nullptr);
    bool written = false;
    {
        // The limit holds only inside this block, so Save runs without it and must still report
        // failure.
        vrl::platform::FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.Active());
        written = WriteSamples(raw.data(), static_cast<uint32_t>(raw.size() / 2), SampleFileFormat::kCsv, *attr, *file);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(file->Save());
    // The write leaves no partial or temporary file behind in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
}  // namespace qvtr
