// The attached-devices and connection exports against the simulator, through the loaded library.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/api_test_support.h"

namespace qvtr::test {
namespace {

// Fixture for the attached-device exports: each test starts the simulator with the three devices
// below and loads the library, but connects no host, so tests can check the calls made before a
// host exists.
class ApiAttachedTest : public ApiTest {
protected:
    // The third device is in its bootloader, and the lists report it under id 10001 rather than
    // its simulator id 3, as the first test checks.
    void SetUp() override {
        // Two boards and one board waiting in its bootloader.
        StartSim({"id=1,serial=QVB-ONE,fw=2.4.1,desc=First board", "id=2,serial=QVB-TWO,fw=3.0.0,desc=Second board",
                  "id=3,serial=QVB-BOOT,boot_version=1.9.0,desc=Boot board,state=bootloader"});
        Load();
    }

    // Copies the current id list, so results can be compared after the library replaces its own
    // list; if the export leaves the pointer null, the result is an empty vector.
    std::vector<int32_t> Ids() {
        const int32_t* ids = nullptr;
        int32_t count = -1;
        EXPECT_EQ(DAL(QVTR_DAL_GetAllDevicesIDs)(&ids, &count), QVTR_API_OK);
        return ids != nullptr ? std::vector<int32_t>(ids, ids + count) : std::vector<int32_t>();
    }
    // The output starts as "untouched" so a refused call that writes nothing shows up in the
    // result; expected defaults to 0, the code the successful lookups here return.
    std::string Text(ApiErrorCode (*get)(int32_t, const char**), int32_t id, int32_t expected = 0) {
        const char* text = "untouched";
        EXPECT_EQ(get(id, &text), expected) << id;
        return text;
    }
};

TEST_F(ApiAttachedTest, ListsBoardsAndBootloadersWithTheirTexts) {
    int32_t count = -1;
    // Without a host the scan is refused, and the list stays empty.
    EXPECT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), QVTR_API_ERR_HOST_NOT_AVAILABLE);  // no host yet
    EXPECT_TRUE(Ids().empty());
    ConnectHost();
    ASSERT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), QVTR_API_OK);
    EXPECT_EQ(count, 3);
    // The two boards come first in id order, followed by the bootloader under 10001.
    ASSERT_EQ(Ids(), (std::vector<int32_t>{1, 2, 10001}));

    int32_t id = -9;
    // GetDeviceID takes an index into the list, not an id: index 2 is the third entry, 10001, and
    // with three entries both -1 and 3 are out of bounds.
    ASSERT_EQ(DAL(QVTR_DAL_GetDeviceID)(2, &id), QVTR_API_OK);
    EXPECT_EQ(id, 10001);
    for (int32_t index : {-1, 3})
        EXPECT_EQ(DAL(QVTR_DAL_GetDeviceID)(index, &id), QVTR_API_ERR_INDEX_OUT_OF_BOUNDS) << index;

    bool bootloader = true;
    // IsBootloaderMode takes an id: 2 is the second board, and 10001 is the bootloader.
    ASSERT_EQ(DAL(QVTR_DAL_IsBootloaderMode)(2, &bootloader), QVTR_API_OK);
    EXPECT_FALSE(bootloader);
    ASSERT_EQ(DAL(QVTR_DAL_IsBootloaderMode)(10001, &bootloader), QVTR_API_OK);
    EXPECT_TRUE(bootloader);

    auto serial = DAL(QVTR_DAL_GetDeviceSN);
    auto name = DAL(QVTR_DAL_GetBridgeName);
    auto fw = DAL(QVTR_DAL_GetFwVersion);
    auto boot = DAL(QVTR_DAL_GetBootloaderVersion);
    EXPECT_EQ(Text(serial, 2), "QVB-TWO");
    EXPECT_EQ(Text(serial, 10001), "QVB-BOOT");
    EXPECT_EQ(Text(name, 1), "First board");
    EXPECT_EQ(Text(name, 10001), "Boot board");
    EXPECT_EQ(Text(fw, 2), "3.0.0");
    // For a board, the bootloader-version export gives the board's firmware string, 2.4.1.
    EXPECT_EQ(Text(boot, 1), "2.4.1");
    // Firmware versions are the boards' only; unknown ids are refused and nothing is written.
    EXPECT_EQ(Text(fw, 10001, QVTR_API_ERR_DEVICE_ID_UNAVAILABLE), "untouched");
    EXPECT_EQ(Text(boot, 10001, QVTR_API_ERR_DEVICE_ID_UNAVAILABLE), "untouched");
    // Id 7 is in neither list.
    EXPECT_EQ(Text(serial, 7, QVTR_API_ERR_DEVICE_ID_UNAVAILABLE), "untouched");
    EXPECT_EQ(Text(name, 7, QVTR_API_ERR_DEVICE_ID_UNAVAILABLE), "untouched");
    // GetDeviceName fails with the link code but still writes "Unknown" into its output.
    EXPECT_EQ(Text(DAL(QVTR_DAL_GetDeviceName), 1, QVTR_API_ERR_LINK_NOT_SUPPORTED), "Unknown");
}

TEST_F(ApiAttachedTest, ABrokenBoardListFailsWithItsCodeAndKeepsTheLists) {
    struct Case {
        const char* fault;
        int32_t code;
    };
    // Each fault makes the simulator break its reply to the next "lst" request on the control
    // connection; the table pairs each fault with the code the scan must return.
    const Case controlCases[] = {
        {"fault control close on=lst", QVTR_API_ERR_CONNECTION_SHUTDOWN},    // cut by the service closing
        {"fault control close 0 on=lst", QVTR_API_ERR_CONNECTION_SHUTDOWN},  // closed before any reply byte
        {"fault control reset 0 on=lst", QVTR_API_ERR_CONNECTION_ABORTED},   // reset before any reply byte
        {"fault control reset on=lst", QVTR_API_ERR_CONNECTION_ABORTED},     // reset halfway
        {"fault control badjson on=lst", QVTR_API_ERR_OUT_OF_SYNC},          // not JSON
        {"fault control garbage 0x7f on=lst", QVTR_API_ERR_OUT_OF_SYNC},
    };
    const std::vector<int32_t> all{1, 2, 10001};
    ConnectHost();
    int32_t count = -1;
    for (const Case& c : controlCases) {
        SCOPED_TRACE(c.fault);
        // The simulator's reply must start with "ok" for the fault to count as set; rfind at
        // position 0 checks that prefix.
        ASSERT_EQ(Sim().Command(c.fault).rfind("ok", 0), 0u);
        count = -1;
        EXPECT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), c.code);
        // A failed scan writes no count, and the lists and texts from the last good scan stay
        // readable.
        EXPECT_EQ(count, -1);
        EXPECT_EQ(Ids(), all);
        EXPECT_EQ(Text(DAL(QVTR_DAL_GetDeviceSN), 2), "QVB-TWO");
        // The connection the fault ended is no obstacle to the next rescan.
        ASSERT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), QVTR_API_OK);
        EXPECT_EQ(count, 3);
    }

    // The periodic rescan keeps them too.
    ASSERT_EQ(Sim().Command("fault control badjson on=lst count=100").rfind("ok", 0), 0u);
    ASSERT_EQ(DAL(QVTR_DAL_SetPeriodicUpdateForAttachedDevices)(1), QVTR_API_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ASSERT_EQ(DAL(QVTR_DAL_EndPeriodicUpdateForAttachedDevices)(), QVTR_API_OK);
    EXPECT_EQ(Ids(), all);
    // Clears the control faults so the connect loop below sees exactly one fault at a time.
    ASSERT_EQ(Sim().Command("clear control").rfind("ok", 0), 0u);

    // A host whose service answers with no list is not connected.
    for (const Case& c : controlCases) {
        SCOPED_TRACE(c.fault);
        ASSERT_EQ(Sim().Command(c.fault).rfind("ok", 0), 0u);
        // A connect whose first list exchange breaks returns that exchange's code, leaves the host
        // disconnected and leaves the lists empty.
        EXPECT_EQ(DAL(QVTR_DAL_HostConnect)("127.0.0.1"), c.code);
        bool connected = true;
        const char* host = nullptr;
        ASSERT_EQ(DAL(QVTR_DAL_HostGetConnectionStatus)(&connected, &host), QVTR_API_OK);
        EXPECT_FALSE(connected);
        EXPECT_TRUE(Ids().empty());
    }

    // A good exchange afterwards finds the boards again.
    ConnectHost();
    EXPECT_EQ(Ids(), all);

    // The bootloader scan over HTTP: a body that is no list, or one that reports failure.
    ASSERT_EQ(DAL(QVTR_DAL_HttpConnect)(), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), QVTR_API_OK);
    ASSERT_EQ(Ids(), all);
    for (const Case& c : {Case{"fault http badjson on=scan", QVTR_API_ERR_OUT_OF_SYNC},
                          Case{"fault http fail on=scan", QVTR_API_ERR_REQUEST_DENIED}}) {
        SCOPED_TRACE(c.fault);
        ASSERT_EQ(Sim().Command(c.fault).rfind("ok", 0), 0u);
        EXPECT_EQ(DAL(QVTR_DAL_FindAttachedDevices)(&count), c.code);
        // HTTP scan failures, like control ones, keep the earlier lists.
        EXPECT_EQ(Ids(), all);
    }
    EXPECT_EQ(DAL(QVTR_DAL_HttpDisconnect)(), QVTR_API_OK);
}

// Pointers handed out before a disconnect must stay valid after the library has emptied its lists.
TEST_F(ApiAttachedTest, HandedOutListsAndTextsAreTheExportsOwnCopies) {
    ConnectHost();
    const int32_t* ids = nullptr;
    int32_t count = 0;
    ASSERT_EQ(DAL(QVTR_DAL_GetAllDevicesIDs)(&ids, &count), QVTR_API_OK);
    const char* serial = nullptr;
    const char* name = nullptr;
    const char* fw = nullptr;
    ASSERT_EQ(DAL(QVTR_DAL_GetDeviceSN)(1, &serial), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_GetBridgeName)(1, &name), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_GetFwVersion)(1, &fw), QVTR_API_OK);
    int32_t id = 0;
    // GetDeviceID writes a plain integer, so it has nothing to keep alive after the disconnect.
    ASSERT_EQ(DAL(QVTR_DAL_GetDeviceID)(0, &id), QVTR_API_OK);  // has no snapshot of its own to hand out
    // The lists are emptied; what was handed out stays readable.
    ASSERT_EQ(DAL(QVTR_DAL_HostDisconnect)(0), QVTR_API_OK);
    // These reads go through pointers taken before the disconnect.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(ids[2], 10001);
    EXPECT_STREQ(serial, "QVB-ONE");
    EXPECT_STREQ(name, "First board");
    EXPECT_STREQ(fw, "2.4.1");
    // Index 0 is now out of bounds, which shows the list really was emptied.
    EXPECT_EQ(DAL(QVTR_DAL_GetDeviceID)(0, &id), QVTR_API_ERR_INDEX_OUT_OF_BOUNDS);
}

TEST_F(ApiAttachedTest, ConnectsAndDisconnectsOneBoard) {
    // A board can only be connected once a host is connected.
    EXPECT_EQ(DAL(QVTR_DAL_DeviceConnect)(1), QVTR_API_ERR_NO_HOST);
    ConnectHost();
    EXPECT_EQ(DAL(QVTR_DAL_DeviceConnect)(42),
              QVTR_API_ERR_REQUEST_DEVICE_CONNECTION);  // not listed: the service gives no port
    ASSERT_EQ(DAL(QVTR_DAL_DeviceConnect)(2), QVTR_API_OK);
    bool connected = false, online = false;
    int32_t id = 0;
    ASSERT_EQ(DAL(QVTR_DAL_DeviceGetConnectionStatus)(&connected, &id, &online), QVTR_API_OK);
    EXPECT_TRUE(connected);
    EXPECT_EQ(id, 2);
    // Online only turns true once the board has replied, so an exchange is forced here before the
    // status is checked.
    ASSERT_EQ(DAL(QVTR_DAL_SetDeviceOpMode)(QVTR_DOP_FW_ACQ_SPI), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_DeviceGetConnectionStatus)(&connected, &id, &online), QVTR_API_OK);
    EXPECT_TRUE(online);  // the board has answered

    ASSERT_EQ(DAL(QVTR_DAL_DeviceDisconnect)(0), QVTR_API_OK);
    ASSERT_EQ(DAL(QVTR_DAL_DeviceGetConnectionStatus)(&connected, &id, &online), QVTR_API_OK);
    EXPECT_FALSE(connected);
    EXPECT_FALSE(online);
    // Once disconnected, the status reports id -1 and neither connected nor online.
    EXPECT_EQ(id, -1);
    EXPECT_TRUE(LogHas("DBG : Successfully connected to device...\n"));
    // This line was logged by the refused connect to id 42 earlier in the test.
    EXPECT_TRUE(LogHas("DBG : Device connection failed...\n"));
    EXPECT_TRUE(LogHas("DBG : Successfully disconnected the device...\n"));
    // Every status output pointer is required; a null id alone is enough for the call to be
    // refused.
    EXPECT_EQ(DAL(QVTR_DAL_DeviceGetConnectionStatus)(&connected, nullptr, &online), QVTR_API_ERR_INVALID_INPUT);
}

// Zero and negative periods are refused; setting the period twice and ending the update twice both
// succeed.
TEST_F(ApiAttachedTest, PeriodicUpdateTakesWholeSecondsOnly) {
    for (int32_t seconds : {0, -5})
        EXPECT_EQ(DAL(QVTR_DAL_SetPeriodicUpdateForAttachedDevices)(seconds), QVTR_API_ERR_INVALID_INPUT) << seconds;
    EXPECT_EQ(DAL(QVTR_DAL_SetPeriodicUpdateForAttachedDevices)(30), QVTR_API_OK);
    EXPECT_EQ(DAL(QVTR_DAL_SetPeriodicUpdateForAttachedDevices)(30), QVTR_API_OK);
    EXPECT_EQ(DAL(QVTR_DAL_EndPeriodicUpdateForAttachedDevices)(), QVTR_API_OK);
    EXPECT_EQ(DAL(QVTR_DAL_EndPeriodicUpdateForAttachedDevices)(), QVTR_API_OK);
}

// Each case passes exactly one null where the export expects a pointer, so the refusal can only
// come from that argument.
TEST_F(ApiAttachedTest, NullPointersAreRefused) {
    ConnectHost();
    const int32_t* ids = nullptr;
    int32_t count = 0;
    struct Case {
        const char* name;
        std::function<int32_t()> call;
    } cases[] = {
        {"FindAttachedDevices", [&] { return DAL(QVTR_DAL_FindAttachedDevices)(nullptr); }},
        {"StartExternalTimer id",
         [&] { return DAL(QVTR_DAL_StartExternalTimer)(nullptr, 100, CallbackLog::Result, 0); }},
        {"StartExternalTimer callback", [&] { return DAL(QVTR_DAL_StartExternalTimer)(&count, 100, nullptr, 0); }},
        {"GetAllDevicesIDs ids", [&] { return DAL(QVTR_DAL_GetAllDevicesIDs)(nullptr, &count); }},
        {"GetAllDevicesIDs count", [&] { return DAL(QVTR_DAL_GetAllDevicesIDs)(&ids, nullptr); }},
        {"GetDeviceID", [&] { return DAL(QVTR_DAL_GetDeviceID)(0, nullptr); }},
        {"IsBootloaderMode", [&] { return DAL(QVTR_DAL_IsBootloaderMode)(1, nullptr); }},
        {"GetDeviceSN", [&] { return DAL(QVTR_DAL_GetDeviceSN)(1, nullptr); }},
        {"GetBridgeName", [&] { return DAL(QVTR_DAL_GetBridgeName)(1, nullptr); }},
        {"GetFwVersion", [&] { return DAL(QVTR_DAL_GetFwVersion)(1, nullptr); }},
        {"GetBootloaderVersion", [&] { return DAL(QVTR_DAL_GetBootloaderVersion)(1, nullptr); }},
        {"GetDeviceName", [&] { return DAL(QVTR_DAL_GetDeviceName)(1, nullptr); }},
    };
    // The case name goes into the failure message so the failing export is identified.
    for (const Case& c : cases) EXPECT_EQ(c.call(), QVTR_API_ERR_INVALID_INPUT) << c.name;
}

}  // namespace
}  // namespace qvtr::test
