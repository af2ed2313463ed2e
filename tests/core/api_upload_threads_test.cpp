// Firmware upload over the HTTP connection, through the loaded library against the simulator.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/core/api_test_support.h"
#include "tests/support/wait_until.h"

namespace qvtr::test {
namespace {

class ApiUploadThreadsTest : public ApiTest {
protected:
    void SetUp() override {
        CallbackLog::Reset();
        StartSim({"id=1,serial=QVB-UP"}, {"--reboot-ms", "100"});
        Load(QVTR_LOG_LEVEL_ERROR);
        ConnectHost();
        ASSERT_EQ(DAL(QVTR_DAL_HttpConnect)(), QVTR_API_OK);
    }
};

TEST_F(ApiUploadThreadsTest, OneUploadAtATimeAndItsResultThroughTheCallback) {
    const std::string image = (Home().Path() / "image.bin").string();
    std::ofstream(image, std::ios::binary) << std::string(20000, '\x5a');
    auto upload = DAL(QVTR_DAL_FirmwareUpload);
    ASSERT_EQ(upload("QVB-UP", image.c_str(), CallbackLog::Result, 1), 0);
    EXPECT_EQ(upload("QVB-UP", image.c_str(), CallbackLog::Result, 2), QVTR_API_ERR_SAME_OPERATION_RUNNING);
    int32_t result = -1;
    ASSERT_TRUE(CallbackLog::WaitFor(1, result));
    EXPECT_EQ(result, 0) << LogText();
    EXPECT_EQ(CallbackLog::Count(2), 0);
    EXPECT_NE(Sim().Command("uploads").find("20000"), std::string::npos) << Sim().Command("uploads");

    // Refusals of the job come through the callback as well.
    ASSERT_EQ(upload("QVB-UP", "", CallbackLog::Result, 3), 0);
    ASSERT_TRUE(CallbackLog::WaitFor(3, result));
    EXPECT_EQ(result, QVTR_API_ERR_INVALID_INPUT);
    ASSERT_EQ(upload("QVB-UP", (Home().Path() / "missing.bin").c_str(), CallbackLog::Result, 4), 0);
    ASSERT_TRUE(CallbackLog::WaitFor(4, result));
    EXPECT_EQ(result, QVTR_API_ERR_INVALID_INPUT);
    EXPECT_TRUE(LogHas("ERR : Firmware file name is missing.\n"));
    EXPECT_TRUE(LogHas("ERR : Firmware file desired to be uploaded doesn't exist.\n"));

    ASSERT_EQ(DAL(QVTR_DAL_HttpDisconnect)(), QVTR_API_OK);
    EXPECT_EQ(upload("QVB-UP", image.c_str(), CallbackLog::Result, 5), QVTR_API_ERR_INCOMPATIBLE_OPMODE);
}

// An image with nothing in it is refused before anything goes to the board: the board stays in
// its application instead of waiting in its bootloader for an image that never comes.
TEST_F(ApiUploadThreadsTest, EmptyImageIsRefusedAndTheBoardStaysInItsApplication) {
    const std::string image = (Home().Path() / "empty.zip").string();
    std::ofstream{image};
    ASSERT_EQ(DAL(QVTR_DAL_FirmwareUpload)("QVB-UP", image.c_str(), CallbackLog::Result, 1), 0);
    int32_t result = 0;
    ASSERT_TRUE(CallbackLog::WaitFor(1, result));
    EXPECT_EQ(result, QVTR_API_ERR_INVALID_INPUT);
    EXPECT_TRUE(LogHas("ERR : Firmware file desired to be uploaded is empty.\n")) << LogText();
    EXPECT_NE(Sim().Command("status 1").find(" state=application "), std::string::npos) << Sim().Command("status 1");
    EXPECT_EQ(Sim().Command("uploads"), "ok 0");
}

// Opening a named pipe for reading waits for a writer: the upload thread must not, or the
// clean-up, which joins it, never returns.
TEST_F(ApiUploadThreadsTest, NamedPipeIsRefusedAsUnreadableAndCleanupReturns) {
    const std::string pipe = (Home().Path() / "image.zip").string();
    ASSERT_EQ(std::system(("mkfifo '" + pipe + "'").c_str()), 0);
    ASSERT_EQ(DAL(QVTR_DAL_FirmwareUpload)("QVB-UP", pipe.c_str(), CallbackLog::Result, 1), 0);
    const bool called = WaitUntil([] { return CallbackLog::Count(1) > 0; }, 3000);
    if (!called) std::ofstream{pipe};  // lets a blocked open go on, so that the test can end
    ASSERT_TRUE(called) << "the upload thread waits on the pipe";
    int32_t result = 0;
    ASSERT_TRUE(CallbackLog::WaitFor(1, result));
    EXPECT_EQ(result, QVTR_API_ERR_INVALID_INPUT);
    EXPECT_TRUE(LogHas("ERR : Firmware file desired to be uploaded doesn't exist.\n"));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DAL(QVTR_DAL_Cleanup)(), QVTR_API_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

// The simulator takes 16 MiB and, as an HTTP server does, answers a larger request at its
// header and closes, while the library is still sending the image.
TEST_F(ApiUploadThreadsTest, ImageLargerThanTheServiceTakesGivesTheHttpStatusCodeAndKeepsTheHost) {
    const std::string image = (Home().Path() / "large.zip").string();
    std::ofstream(image, std::ios::binary) << std::string(17 * 1000 * 1000, '\x33');
    const std::string small = (Home().Path() / "small.zip").string();
    std::ofstream(small, std::ios::binary) << std::string(20000, '\x5a');
    auto upload = DAL(QVTR_DAL_FirmwareUpload);
    for (int32_t round = 1; round <= 3; ++round) {
        ASSERT_EQ(upload("QVB-UP", image.c_str(), CallbackLog::Result, round), 0);
        int32_t result = 0;
        ASSERT_TRUE(CallbackLog::WaitFor(round, result));
        EXPECT_EQ(result, QVTR_API_ERR_FIRMWARE_UPLOAD_FAILED) << round << "\n" << LogText();
        bool connected = false;
        const char* host = nullptr;
        ASSERT_EQ(DAL(QVTR_DAL_HostGetConnectionStatus)(&connected, &host), QVTR_API_OK);
        EXPECT_TRUE(connected) << round;
        bool open = false;
        int32_t port = 0;
        ASSERT_EQ(DAL(QVTR_DAL_HttpGetConnectionStatus)(&open, &port), QVTR_API_OK);
        EXPECT_TRUE(open) << round;
    }
    // The link the refusal left works.
    ASSERT_EQ(upload("QVB-UP", small.c_str(), CallbackLog::Result, 10), 0);
    int32_t result = -1;
    ASSERT_TRUE(CallbackLog::WaitFor(10, result));
    EXPECT_EQ(result, 0) << LogText();
}

}  // namespace
}  // namespace qvtr::test
