/*
 * Checks how the logger formats and filters lines through LogMessage, LogMessageV, LogEmptyLine,
 * LogLinePrefix and the channel calls, reading back what was written via the fixture's Take. Each
 * prefixed line starts with a 12-character time of day HH:MM:SS:mmm, then a two-space-indented
 * level word, which is why tests compare substr(12). Partial lines are joined by passing
 * withLineEnd false and then declaring, with SetMainLineState or SetChannelLineState, that a line
 * is open at a given level. Channels hold text until LogFlushChannel writes it at once and frees
 * the channel.
 */
#include "dal/core/log/log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <regex>
#include <string>

#include "log_test_support.h"
#include "platform/clock.h"

namespace qvtr {
namespace {

using LogTest = LogFixture;

// Matches the 12-character time field and one of the four level words, each padded to four
// characters.
const std::regex kPrefixed(R"(^\d\d:\d\d:\d\d:\d\d\d  (ERR |WARN|INFO|DBG ): )");

// Variadic shim over LogMessageV so tests can choose withLineEnd. In the calls below it returns 0
// when written and -1 when filtered.
int Piece(int32_t level, bool withLineEnd, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int written = LogMessageV(level, withLineEnd, format, args);
    va_end(args);
    return written;
}

int ChannelPiece(int channel, int32_t level, bool withLineEnd, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int written = LogToChannelV(channel, level, withLineEnd, format, args);
    va_end(args);
    return written;
}

TEST_F(LogTest, AtTheDefaultLevelOnlyErrorsAreWritten) {
    SetLogLevel(LOG_ERROR);
    LogMessage(LOG_DEBUG, "trace %d", 1);
    LogMessage(LOG_INFO, "information");
    LogMessage(LOG_WARNING, "warning");
    EXPECT_EQ(Take(), "");
    LogMessage(LOG_ERROR, "select_active_bridge failed with code: %d", -204);
    std::string line = Take();
    EXPECT_TRUE(std::regex_search(line, kPrefixed)) << line;
    // substr(12) skips the time field, leaving the indented level word and the formatted message.
    EXPECT_EQ(line.substr(12), "  ERR : select_active_bridge failed with code: -204\n");
}

TEST_F(LogTest, EachLevelHasItsWord) {
    SetLogLevel(LOG_DEBUG);
    const std::pair<int32_t, const char*> words[] = {
        {LOG_ERROR, "  ERR : "}, {LOG_WARNING, "  WARN: "}, {LOG_INFO, "  INFO: "}, {LOG_DEBUG, "  DBG : "}};
    for (auto [level, word] : words) {
        LogMessage(level, "x");
        std::string line = Take();
        EXPECT_EQ(line.substr(12), std::string(word) + "x\n") << level;
        EXPECT_EQ(LogLinePrefix(level).substr(12), word);
    }
    EXPECT_EQ(LogLinePrefix(LOG_NONE), "");
    // Level 5 is above LOG_DEBUG and is dropped even at the most verbose setting.
    LogMessage(5, "beyond debug");
    EXPECT_EQ(Take(), "");
}

TEST_F(LogTest, PlainLinesHaveNoPrefixAndAreWrittenAtEveryLevel) {
    SetLogLevel(LOG_NONE);
    // LOG_NONE messages carry no prefix and pass the filter at any level, even a negative one,
    // while an ERROR message at level 0 is dropped.
    LogMessage(LOG_NONE, "  Benchmark test results:");
    LogMessage(LOG_ERROR, "not at level 0");
    EXPECT_EQ(Take(), "  Benchmark test results:\n");
    SetLogLevel(-5);
    LogMessage(LOG_NONE, "still");
    EXPECT_EQ(Take(), "still\n");
}

TEST_F(LogTest, PiecesOfOneLevelFormOneLineWithOnePrefix) {
    SetLogLevel(LOG_INFO);
    EXPECT_EQ(Piece(LOG_INFO, false, "first %s, ", "half"), 0);
    // Declaring the main line open at INFO makes the next INFO message continue it without a
    // second prefix.
    SetMainLineState(false, LOG_INFO);
    LogMessage(LOG_INFO, "second half");
    std::string line = Take();
    EXPECT_EQ(line.substr(12), "  INFO: first half, second half\n");

    // After an unfinished piece of another level, a new prefix starts.
    Piece(LOG_WARNING, false, "unfinished");
    SetMainLineState(false, LOG_WARNING);
    LogMessage(LOG_INFO, "other");
    line = Take();
    // The INFO prefix follows the WARN text directly: a 12-byte time plus 18 bytes of the
    // unfinished piece, then a new 12-byte time. So "  INFO: other" sits at offset 42, and
    // substr(30) starts exactly at the new time.
    EXPECT_EQ(line.find("  INFO: other\n"), 12 + std::string("  WARN: unfinished").size() + 12) << line;
    EXPECT_TRUE(std::regex_search(line.substr(30), kPrefixed)) << line;
    // -1 means the piece was dropped by the level filter.
    EXPECT_EQ(Piece(LOG_DEBUG, true, "filtered"), -1);
}

TEST_F(LogTest, EmptyLinesCarryOnlyThePrefix) {
    SetLogLevel(LOG_DEBUG);
    LogEmptyLine(LOG_DEBUG);
    std::string line = Take();
    EXPECT_EQ(line.size(), 12 + std::string("  DBG : \n").size());
    EXPECT_EQ(line.substr(12), "  DBG : \n");
    // A null format with a line end writes just the prefix, as LogEmptyLine does.
    EXPECT_EQ(Piece(LOG_DEBUG, true, nullptr), 0);
    EXPECT_EQ(Take().substr(12), "  DBG : \n");
    SetLogLevel(LOG_ERROR);
    LogEmptyLine(LOG_DEBUG);
    EXPECT_EQ(Take(), "");
}

TEST_F(LogTest, LongMessagesAreCutTo999Characters) {
    SetLogLevel(LOG_NONE);
    std::string text(2000, 'x');
    // 2000 characters are cut to 999, followed by the newline.
    LogMessage(LOG_NONE, "%s", text.c_str());
    std::string expected(999, 'x');
    expected.push_back('\n');  // appended, not added: g++ 12 warns falsely on a temporary's operator+
    EXPECT_EQ(Take(), expected);
}

TEST_F(LogTest, ThePrefixShowsTheUtcTimeOfDay) {
    SetLogLevel(LOG_ERROR);
    vrl::platform::UtcTime before = vrl::platform::UtcNow();
    LogMessage(LOG_ERROR, "t");
    vrl::platform::UtcTime after = vrl::platform::UtcNow();
    std::string line = Take();
    auto hhmm = [](const vrl::platform::UtcTime& t) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
        return std::string(text);
    };
    std::string shown = line.substr(0, 5);
    // Either reading is accepted because the minute may roll over between the clock samples and
    // the log call.
    EXPECT_TRUE(shown == hhmm(before) || shown == hhmm(after)) << line;
}

TEST_F(LogTest, ConsoleOutputFollowsTheConsoleFlag) {
    SetLogLevel(LOG_ERROR);
    EnableConsoleLogging(false);
    ::testing::internal::CaptureStdout();
    LogMessage(LOG_ERROR, "quiet");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // With the flag on, each line also goes to stdout, while the capture read by Take still
    // receives it.
    EnableConsoleLogging(true);
    ::testing::internal::CaptureStdout();
    LogMessage(LOG_ERROR, "loud");
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(12), "  ERR : loud\n");
    EXPECT_EQ(Take().substr(0, 12).size(), 12u);  // the debugger output has it too
}

TEST_F(LogTest, ChannelsComposeLinesAndWriteThemAtOnce) {
    SetLogLevel(LOG_DEBUG);
    // A taken channel index is non-negative, and pieces sent to it stay buffered until flushed.
    int channel = LogTakeChannel();
    ASSERT_GE(channel, 0);
    ChannelPiece(channel, LOG_DEBUG, false, "Metadata: ");
    SetChannelLineState(channel, false, LOG_DEBUG);
    ChannelPiece(channel, LOG_DEBUG, true, "mode %d", 5);
    SetChannelLineState(channel, true, LOG_DEBUG);
    ChannelPiece(channel, LOG_DEBUG, true, "rate %d", 250);
    EXPECT_EQ(Take(), "");
    // Flushing at an allowed level returns 0 and emits two lines, each with its own prefix. The
    // second piece continued the open line, and the third began a new one because the state marked
    // the line closed.
    EXPECT_EQ(LogFlushChannel(channel, LOG_DEBUG), 0);
    std::string text = Take();
    std::regex twoLines(R"(^\d\d:\d\d:\d\d:\d\d\d  DBG : Metadata: mode 5\n\d\d:\d\d:\d\d:\d\d\d  DBG : rate 250\n$)");
    EXPECT_TRUE(std::regex_match(text, twoLines)) << text;
}

TEST_F(LogTest, AFlushBelowTheLevelWritesNothingAndFreesTheChannel) {
    SetLogLevel(LOG_ERROR);
    int a = LogTakeChannel();
    int b = LogTakeChannel();
    EXPECT_NE(a, b);
    // At LOG_ERROR a DEBUG piece is refused with -1 and so are both flushes, yet the channels are
    // freed, as the next two takes show.
    EXPECT_EQ(ChannelPiece(a, LOG_DEBUG, true, "dump"), -1);
    EXPECT_EQ(LogFlushChannel(a, LOG_DEBUG), -1);
    EXPECT_EQ(LogFlushChannel(b, LOG_DEBUG), -1);
    EXPECT_EQ(Take(), "");
    // Both are free again; a taken channel starts empty.
    int c = LogTakeChannel();
    int d = LogTakeChannel();
    EXPECT_EQ(LogFlushChannel(c, LOG_NONE), 0);
    EXPECT_EQ(LogFlushChannel(d, LOG_NONE), 0);
    EXPECT_EQ(Take(), "");
    // An index no take handed out is rejected with -1.
    EXPECT_EQ(LogFlushChannel(2, LOG_NONE), -1);
}

TEST_F(LogTest, ChannelTextIsCutAt1999Bytes) {
    SetLogLevel(LOG_NONE);
    int channel = LogTakeChannel();
    std::string piece(900, 'y');
    // Three 900-byte pieces total 2700 bytes, of which the channel keeps the first 1999. No
    // newline is added because no piece ended a line.
    for (int i = 0; i < 3; ++i) ChannelPiece(channel, LOG_NONE, false, "%s", piece.c_str());
    LogFlushChannel(channel, LOG_NONE);
    EXPECT_EQ(Take(), std::string(1999, 'y'));
}

}  // namespace
}  // namespace qvtr
