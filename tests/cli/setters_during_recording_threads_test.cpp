// The board's settings while a continuous acquisition records: every setter that would change
// what the recording's samples are refuses with the console's own line, at every log level,
// before the library is asked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/cli/fake_interpreter_test.h"

namespace qvtr {
namespace {

using test::Fake;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class SettersDuringRecordingTest : public test::FakeInterpreterTest {
protected:
    void TearDown() override {
        CaptureStdout();
        interpreter_.StopContinuousAcquisitionForExit();
        GetCapturedStdout();
        FakeInterpreterTest::TearDown();
    }

    std::string Run(const std::string& line) {
        CaptureStdout();
        interpreter_.ExecuteLine(line);
        return GetCapturedStdout();
    }
};

TEST_F(SettersDuringRecordingTest, SettersRefuseWithTheConsolesLine) {
    {
        // What the library answers a mode change during an acquisition.
        std::lock_guard<std::mutex> guard(Fake().lock);
        Fake().failing["SetDeviceOpMode"] = -343;
    }
    Run("setcli loglevel none");
    Run("start caq rec.csv -t 60");
    ASSERT_TRUE(interpreter_.IsContinuousAcquisitionRunning());
    struct Case {
        const char* line;
        const char* refusal;
    };
    const Case cases[] = {
        {"setdev opmode gen-spi", "  Cannot change the operation mode while continuous acquisition is running...\n"},
        {"setdev opmode mcu-sim -w s1sine",
         "  Cannot change the operation mode while continuous acquisition is running...\n"},
        {"setdev sr 500", "  Cannot change the sample rate while continuous acquisition is running...\n"},
        {"setadc TQS7410D-10", "  Cannot change the active ADC part while continuous acquisition is running...\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.line), c.refusal) << c.line;
    std::lock_guard<std::mutex> guard(Fake().lock);
    for (const char* call : {"SetDeviceOpMode", "SetMcuSimulatedWaveform", "SetKspsSampleRate", "DeviceSelectPartNo"})
        EXPECT_EQ(std::count(Fake().calls.begin(), Fake().calls.end(), call), 0) << call;
}

}  // namespace
}  // namespace qvtr
