// One whole session as a caller runs it, through the loaded library against the simulator: host,
// board list, board, mode and rate, a single shot, continuous acquisition in chunks with a data
// loss on the way, and the way out.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/core/api_test_support.h"

namespace qvtr::test {
namespace {

// Runs one whole caller session in order, with each step relying on the state the one before left:
// host connect, board discovery by index and then by id, connect, mode and rate, a validated
// configuration, blocking and callback single shots, then continuous chunks. Midway the simulator
// drops 500 bytes, and the gap reports must pin that loss on the service. The session ends with
// disconnect and clean-up. The fixture adds nothing to ApiTest.
class ApiRoadThreadsTest : public ApiTest {};

// Two raw bytes per code in host byte order; an odd trailing byte is dropped by the division, e.g.
// 16384 bytes give 8192 codes.
std::vector<int16_t> Codes(const std::vector<uint8_t>& raw) {
    std::vector<int16_t> codes(raw.size() / 2);
    std::memcpy(codes.data(), raw.data(), codes.size() * 2);
    return codes;
}

TEST_F(ApiRoadThreadsTest, HostBoardModeRateSingleShotChunksGapAndDisconnect) {
    CallbackLog::Reset();
    // A tone at -1 dBFS peaks near 0.891 × 32767 ≈ 29200, which is why the single shot's extremes
    // are checked against ±25000.
    StartSim({"id=7,serial=QVB-ROAD,part=TQS7430D-10,tone_hz=10000,amp_dbfs=-1"});
    Load(QVTR_LOG_LEVEL_INFO);

    ASSERT_EQ(DAL(QVTR_DAL_HostConnect)("localhost"), QVTR_API_OK);
    int32_t count = 0;
    ASSERT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), QVTR_API_OK);
    ASSERT_EQ(count, 1);
    int32_t id = -1;
    ASSERT_EQ(DAL(QVTR_DAL_GetDeviceID)(0, &id), QVTR_API_OK);
    ASSERT_EQ(id, 7);
    const char* serial = nullptr;
    ASSERT_EQ(DAL(QVTR_DAL_GetDeviceSN)(id, &serial), QVTR_API_OK);
    EXPECT_STREQ(serial, "QVB-ROAD");

    ASSERT_EQ(DAL(QVTR_DAL_DeviceConnect)(id), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_SetDeviceOpMode)(QVTR_DOP_FW_ACQ_SPI), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_SetKspsSampleRate)(250), QVTR_API_OK);
    int32_t verdict = -1, sampleRate = 0;
    ASSERT_EQ(DAL(QVTR_DAL_ValidateDeviceConfiguration)(&verdict), QVTR_API_OK);
    EXPECT_EQ(verdict, QVTR_CONFIG_VALID);
    ASSERT_EQ(DAL(QVTR_DAL_GetSampleRate)(&sampleRate), QVTR_API_OK);
    // SetKspsSampleRate takes kilosamples per second, while GetSampleRate reports samples per
    // second: 250 becomes 250000.
    EXPECT_EQ(sampleRate, 250000);

    // A single shot: a tone of nearly full scale, without gaps.
    std::vector<uint8_t> shot(2 * 8192);
    ASSERT_EQ(DAL(QVTR_DAL_GetSingleShotAcquisition)(shot.data(), 8192), QVTR_API_OK);
    const std::vector<int16_t> codes = Codes(shot);
    const auto [low, high] = std::minmax_element(codes.begin(), codes.end());
    EXPECT_LT(*low, -25000);
    EXPECT_GT(*high, 25000);
    const GapRecord* gaps = nullptr;
    ASSERT_EQ(DAL(QVTR_DAL_GetLastAcquisitionDetailedGapsReport)(&gaps, &count), QVTR_API_OK);
    EXPECT_EQ(count, 0);
    // The callback form reuses the same buffer; user value 70 is the key that CallbackLog::WaitFor
    // matches the result by.
    ASSERT_EQ(DAL(QVTR_DAL_DoSingleShotAcquisition)(shot.data(), 8192, 70, CallbackLog::Result), QVTR_API_OK);
    int32_t result = -1;
    ASSERT_TRUE(CallbackLog::WaitFor(70, result));
    EXPECT_EQ(result, 0);

    // Continuous acquisition: chunks through the worker and blocking, a loss on the way.
    ASSERT_EQ(DAL(QVTR_DAL_StartContinuousAcquisition)(0), QVTR_API_OK);
    std::vector<uint8_t> chunk(2 * 25000);
    ASSERT_EQ(DAL(QVTR_DAL_DoChunkContinuousAcquisition)(chunk.data(), 25000, 71, CallbackLog::Result), QVTR_API_OK);
    ASSERT_TRUE(CallbackLog::WaitFor(71, result));
    EXPECT_EQ(result, 0);
    ASSERT_EQ(DAL(QVTR_DAL_GetChunkContinuousAcquisition)(chunk.data(), 25000), QVTR_API_OK);
    // The dropped bytes show up in some later chunk's report, so up to 40 chunks are read,
    // stopping at the first one that reports a gap.
    ASSERT_EQ(Sim().Command("fault board 7 drop 500").rfind("ok", 0), 0u);
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(DAL(QVTR_DAL_GetChunkContinuousAcquisition)(chunk.data(), 25000), QVTR_API_OK);
        ASSERT_EQ(DAL(QVTR_DAL_GetLastAcquisitionDetailedGapsReport)(&gaps, &count), QVTR_API_OK);
        if (count > 0) break;
    }
    ASSERT_EQ(count, 1);
    // The drop comes from the service, so all 500 bytes are charged there and none to the MCU.
    EXPECT_EQ(gaps[0].serviceDroppedBytes, 500u);
    uint8_t mcu = 1;
    uint32_t service = 0, backend = 1;
    ASSERT_EQ(DAL(QVTR_DAL_GetLastAcquisitionGapsReport)(&mcu, &service, &backend), QVTR_API_OK);
    EXPECT_EQ(service, 500u);
    EXPECT_EQ(mcu, 0);
    ASSERT_EQ(DAL(QVTR_DAL_StopContinuousAcquisition)(), QVTR_API_OK);

    // The way out.
    ASSERT_EQ(DAL(QVTR_DAL_DeviceDisconnect)(0), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_HostDisconnect)(0), QVTR_API_OK);
    bool connected = true;
    const char* host = nullptr;
    ASSERT_EQ(DAL(QVTR_DAL_HostGetConnectionStatus)(&connected, &host), QVTR_API_OK);
    EXPECT_FALSE(connected);
    // After HostDisconnect the status reports an empty host name, not a null pointer.
    EXPECT_STREQ(host, "");
    EXPECT_EQ(DAL(QVTR_DAL_Cleanup)(), QVTR_API_OK);
}

}  // namespace
}  // namespace qvtr::test
