/*
 * Checks what TcpbrLogger writes through a log capture: levels outside its table come out as plain
 * text, pieces of one level join under one prefix, channels hold text until a flush that also
 * frees them, and the data path's metadata dump writes nothing at error level but a labeled
 * listing at debug level.
 */
#include <gtest/gtest.h>

#include "dal/core/log/log.h"
#include "dal/link/data_path.h"
#include "dal/link/tcp_bridge.h"
#include "dal/link/tcpbr_logger.h"
#include "tests/link/link_harness.h"

namespace qvtr::test {
namespace {

TEST(TcpbrLogger, LevelsOutsideTheTableAreWrittenAsPlainText) {
    LogCapture log(LOG_ERROR);
    TcpbrLogger logger;
    // Levels 7 and -3 return 0 and are written without a prefix; a debug line under an error-level
    // capture is dropped and returns -1.
    EXPECT_EQ(logger.LogLine(7, "seven %d", 7), 0);
    EXPECT_EQ(logger.LogLine(-3, "minus"), 0);
    EXPECT_EQ(logger.LogLine(LOG_DEBUG, "hidden"), -1);
    EXPECT_EQ(log.Text(), "seven 7\nminus\n");
}

TEST(TcpbrLogger, PiecesOfOneLevelShareOnePrefix) {
    LogCapture log(LOG_INFO);
    TcpbrLogger logger;
    logger.Log(LOG_INFO, "first ");
    logger.LogLine(LOG_INFO, "second");
    logger.EndLine(LOG_INFO);
    std::string text = log.Text();
    size_t prefixes = 0;
    for (size_t at = text.find("INFO: "); at != std::string::npos; at = text.find("INFO: ", at + 1)) ++prefixes;
    // Log and LogLine join into one prefixed line; EndLine adds a line holding only the indented
    // prefix.
    EXPECT_EQ(prefixes, 2u);  // the joined line and the empty line
    EXPECT_NE(text.find("INFO: first second\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 9), "  INFO: \n");
}

TEST(TcpbrLogger, ChannelsComposeLinesAndAreFreedByTheFlush) {
    LogCapture log(LOG_INFO);
    TcpbrLogger logger;
    int ch = logger.AcquireBuffer();
    logger.BufferAppend(ch, LOG_INFO, "a=%d ", 1);
    logger.BufferAppendLine(ch, LOG_INFO, "b=%d", 2);
    logger.BufferNewLine(ch, LOG_INFO);
    EXPECT_EQ(log.Text(), "");  // nothing is written before the flush
    EXPECT_EQ(logger.FlushBuffer(ch, LOG_INFO), 0);
    std::string text = log.Text();
    EXPECT_NE(text.find("INFO: a=1 b=2\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 9), "  INFO: \n");
    // Both channels can be taken again: the flush freed this one.
    int first = logger.AcquireBuffer();
    int second = logger.AcquireBuffer();
    EXPECT_NE(first, second);
    // A flush at a level the capture filters returns -1; both channels are still flushed so
    // neither stays taken.
    EXPECT_EQ(logger.FlushBuffer(first, LOG_DEBUG), -1);
    logger.FlushBuffer(second, LOG_DEBUG);
}

TEST(TcpbrLogger, MetadataDumpAtErrorLevelWritesNothingAndFreesItsChannel) {
    TcpBridge bridge(nullptr);
    TcpbrLogger logger;
    bridge.SetLogger(&logger);
    uint8_t block[64] = {};
    {
        LogCapture log(LOG_ERROR);
        // Nothing is written at error level; the two acquisitions after it show the dump released
        // the channel it used.
        bridge.GetDataPath().PrintMetadata(block);
        EXPECT_EQ(log.Text(), "");
    }
    int first = logger.AcquireBuffer();
    int second = logger.AcquireBuffer();
    EXPECT_NE(first, second);
    logger.FlushBuffer(first, LOG_DEBUG);
    logger.FlushBuffer(second, LOG_DEBUG);

    LogCapture log(LOG_DEBUG);
    // Bytes 6 and 7 read little-endian as 0x03e8, that is 1000.
    block[6] = 0xe8;  // packet length 1000
    block[7] = 0x03;
    bridge.GetDataPath().PrintMetadata(block);
    EXPECT_TRUE(log.Contains("Metadata:"));
    EXPECT_TRUE(log.Contains("0x38: 0x00 "));
    EXPECT_TRUE(log.Contains("  |- packet Length: 1000\n"));
    EXPECT_TRUE(log.Contains("  |- Max MCU RX buffer level: 0%\n"));
}

}  // namespace
}  // namespace qvtr::test
