// Firmware upload over the HTTP connection, through the loaded library against the simulator.
#include <fstream>
#include <string>

#include "tests/core/api_test_support.h"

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

}  // namespace
}  // namespace qvtr::test
