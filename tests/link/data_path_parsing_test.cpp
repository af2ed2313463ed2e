/*
 * Checks two decoders of the link layer against fixed byte inputs, with no socket or thread
 * involved. ParseContentLength looks for an HTTP Content-Length header, matching the name in any
 * letter case, within a given byte count. The service metadata block is decoded field by field and
 * then encoded again, and the result must match the original bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dal/link/data_path.h"
#include "dal/link/service_metadata.h"

namespace qvtr {
namespace {

TEST(ParseContentLength, FindsTheHeaderLineInAnyLetterCase) {
    struct Case {
        const char* header;
        bool found;
        uint64_t length;
    };
    // Each case says whether the header is found and what value it gives. Digits are read up to
    // the first non-digit. A value too large for 64 bits clamps to UINT64_MAX. A prefixed name
    // such as X-Content-Length does not match.
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 42\r\n\r\n", true, 42},
        {"HTTP/1.1 200 OK\r\ncontent-length:7\r\n\r\n", true, 7},
        {"HTTP/1.1 200 OK\r\nCONTENT-LENGTH: 0\r\n\r\n", true, 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n", true, 12},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", true, UINT64_MAX},
        {"HTTP/1.1 200 OK\r\nX-Content-Length: 5\r\n\r\n", false, 0},
        {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // The non-zero seed means the found zero in the third case can only come from the parse,
        // not from the starting value.
        uint64_t length = 1234;
        EXPECT_EQ(ParseContentLength(c.header, std::strlen(c.header), length), c.found);
        if (c.found) {
            EXPECT_EQ(length, c.length);
        }
    }
    // Only the given bytes are searched.
    const char* header = "HTTP/1.1 200 OK\r\n\r\nContent-Length: 5\r\n";
    uint64_t length = 0;
    // 19 bytes end just after the blank line that closes the header, so the Content-Length line
    // after it lies outside the searched range.
    EXPECT_FALSE(ParseContentLength(header, 19, length));
}

TEST(ServiceMetadata, FieldsAreLittleEndianAtTheirOffsets) {
    // The block is zero-filled, so every byte not set below must decode as zero and encode back as
    // zero for the memcmp at the end.
    uint8_t block[kServiceMetadataSize] = {};
    block[0] = 0x11;
    block[2] = 0x78, block[3] = 0x56, block[4] = 0x34, block[5] = 0x12;
    // The bytes are least significant first: 0x41 + 0x04*256 + 0x01*65536 = 66625.
    block[6] = 0x41, block[7] = 0x04, block[8] = 0x01;  // 66625
    block[10] = 0x05;
    // 0x90 + 0xd0*256 + 0x03*65536 = 144 + 53248 + 196608 = 250000.
    block[12] = 0x90, block[13] = 0xd0, block[14] = 0x03;  // 250000
    block[16] = 3;
    block[19] = 4;
    block[34] = 1;
    // Bytes 36 and 39 give 0x01000010, so this field spans four bytes with byte 39 the most
    // significant.
    block[36] = 0x10, block[39] = 0x01;
    block[40] = 2, block[41] = 3, block[42] = 4;
    block[48] = 2;
    ServiceMetadata m = ServiceMetadata::Decode(block);
    EXPECT_EQ(m.boardType, 0x11);
    EXPECT_EQ(m.boardCapabilities, 0x12345678u);
    EXPECT_EQ(m.packetLength, 66625u);
    EXPECT_EQ(m.activeModule, 5);
    EXPECT_EQ(m.sampleRate, 250000);
    EXPECT_EQ(m.sampleLength[0], 3);
    EXPECT_EQ(m.sampleLength[3], 4);
    EXPECT_EQ(m.mcuDropped, 1);
    EXPECT_EQ(m.serviceDropped, 0x01000010u);
    EXPECT_EQ(m.serviceVersion[2], 4);
    EXPECT_EQ(m.activeSlot, 2);
    uint8_t again[kServiceMetadataSize];
    // Encoding the decoded value must reproduce the whole block, the unset zero bytes included.
    EncodeServiceMetadata(m, again);
    EXPECT_EQ(0, std::memcmp(block, again, sizeof block));
}

}  // namespace
}  // namespace qvtr
