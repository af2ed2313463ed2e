// The board's settings while a continuous acquisition records: every setter that would change
// what the recording's samples are refuses with the console's own line, at every log level,
// before the library is asked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "cli/command_interpreter_dal.h"
#include "dal/core/log/log.h"
#include "tests/cli/fake_dal.h"
#include "tests/cli/temp_folder.h"

namespace qvtr {
namespace {

namespace fs = std::filesystem;
using test::Fake;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

class SettersDuringRecordingTest : public testing::Test {
protected:
    void SetUp() override {
        test::ResetFake();
        api_ = test::FakeDalTable();
        interpreter_.SetDalInterface(&api_);
        previous_ = fs::current_path();
        fs::current_path(dir_.Path());
        savedLevel_ = GetLogLevel();
    }
    void TearDown() override {
        CaptureStdout();
        interpreter_.StopContinuousAcquisitionForExit();
        GetCapturedStdout();
        SetLogLevel(savedLevel_);
        fs::current_path(previous_);
    }

    std::string Run(const std::string& line) {
        CaptureStdout();
        interpreter_.ExecuteLine(line);
        return GetCapturedStdout();
    }

    test::TempFolder dir_;
    fs::path previous_;
    int32_t savedLevel_ = 0;
    CommandLineInterface console_;
    CommandInterpreter_dal interpreter_{console_, ConsoleFolderSettings{}};
    DalApiTable api_;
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
