// Board lists from the service's JSON texts.
#include <gtest/gtest.h>

#include "dal/link/comm_error_code.h"
#include "dal/link/data_path.h"
#include "dal/link/devinfo_extractor.h"
#include "dal/link/tcp_bridge.h"

namespace qvtr {
namespace {

class DeviceListsTest : public ::testing::Test {
protected:
    DeviceLists& lists() { return bridge.GetDataPath().Lists(); }
    BoardInfo Board(int32_t id) {
        for (const BoardInfo& b : lists().GetPublished().boards) {
            if (b.id == id) return b;
        }
        ADD_FAILURE() << "no board " << id;
        return {};
    }

    TcpBridge bridge{nullptr};
};

// Board ids are taken from each record's "id" field, while bootloaders get ids counted from 10001
// in list order. Here the two bootloaders become 10001 and 10002 even though the second one
// carries only a serial.
TEST_F(DeviceListsTest, BoardsThenBootloadersNumberedFromTheFirstBootloaderId) {
    // The capabilities value 4294967297 is 2^32 + 1, so keeping the low 32 bits gives 1. The
    // bootloader type 258 is 256 + 2, so keeping the low 8 bits gives 2. The extra "other" key
    // does not stop the board from being read.
    const char* reply =
        "{\"boards\":[{\"id\":3,\"port\":12001,\"serial\":\"A1\",\"boardType\":2,\"boardCapabilities\":4294967297,"
        "\"desc\":\"Capture\",\"path\":\"usb|1\",\"fwVersion\":\"1.2.3\",\"other\":true}],"
        "\"bootloaders\":[{\"serial\":\"B2\",\"boardType\":258,\"version\":\"0.9\"},{\"serial\":\"B3\"}]}";
    lists().ParseDeviceList(reply);
    EXPECT_EQ(lists().GetDeviceIds(), (std::vector<int32_t>{3, 10001, 10002}));
    BoardInfo b = Board(3);
    EXPECT_EQ(b.port, 12001);
    EXPECT_EQ(b.boardType, 2);
    EXPECT_EQ(b.boardCapabilities, 1u);  // low 32 bits
    EXPECT_EQ(b.desc, "Capture");
    EXPECT_EQ(b.path, "usb|1");
    EXPECT_EQ(b.fwVersion, "1.2.3");
    DeviceListSet set = lists().GetPublished();
    ASSERT_EQ(set.bootloaders.size(), 2u);
    EXPECT_EQ(set.bootloaders[0].boardType, 2);  // low 8 bits
    EXPECT_EQ(set.bootloaders[0].version, "0.9");
    // A second parse of the same text gives the same three ids, so the lists are replaced rather
    // than appended to, and bootloader numbering starts again from 10001.
    lists().ParseDeviceList(reply);
    EXPECT_EQ(lists().GetDeviceIds(), (std::vector<int32_t>{3, 10001, 10002}));
}

// Board 4 and bootloader 10001 from the first parse must survive every text that follows, whatever
// code that text returns.
TEST_F(DeviceListsTest, EmptyOrBrokenTextsKeepTheListsAndBrokenOnesSaySo) {
    ASSERT_EQ(lists().ParseDeviceList("{\"boards\":[{\"id\":4}],\"bootloaders\":[{\"serial\":\"B\"}]}"), COMM_OK);
    // Empty text and a null pointer both report COMM_OK, yet they replace nothing: the loop below
    // still finds board 4 and bootloader 10001.
    EXPECT_EQ(lists().ParseDeviceList(""), COMM_OK);
    EXPECT_EQ(lists().ParseDeviceList(nullptr), COMM_OK);
    struct Case {
        const char* text;
        int32_t code;
    };
    for (const Case& c : {
             // Malformed JSON or the wrong shape gives COMM_OUT_OF_SYNC. A "status" other than
             // "success", either the string "error" or the boolean false, gives
             // COMM_REQUEST_DENIED, even when a "boards" array is present.
             Case{"{\"boards\":[{\"id\":5}]", COMM_OUT_OF_SYNC},  // cut
             Case{"\x01\xfe garbage", COMM_OUT_OF_SYNC},
             Case{"[{\"id\":5}]", COMM_OUT_OF_SYNC},             // not an object
             Case{"{\"id\":5}", COMM_OUT_OF_SYNC},               // an object without lists
             Case{"{\"boards\":{\"id\":5}}", COMM_OUT_OF_SYNC},  // "boards" is no array
             Case{"{\"status\":\"error\",\"message\":\"Simulated failure\"}", COMM_REQUEST_DENIED},
             Case{"{\"status\":false,\"boards\":[]}", COMM_REQUEST_DENIED},
         }) {
        // SCOPED_TRACE labels any failure in this pass with the input text.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lists().ParseDeviceList(c.text), c.code);
        EXPECT_EQ(lists().GetDeviceIds(), (std::vector<int32_t>{4, 10001}));
    }
    // A list that says it succeeded, or has only one of the two arrays, is a list.
    EXPECT_EQ(lists().ParseDeviceList("{\"status\":\"success\",\"bootloaders\":[]}"), COMM_OK);
    // A reply with only an empty "bootloaders" array and no "boards" still replaces both lists, so
    // no ids are left.
    EXPECT_TRUE(lists().GetDeviceIds().empty());
}

// The top-level id 77, the "misc" array, the nested ids 9 and 8, the number 5, the string "x", the
// inner array and a "bootloaders" given as an object all yield no record. Only board 1 is left.
TEST_F(DeviceListsTest, OnlyObjectsInTheTopLevelArraysBecomeRecords) {
    lists().ParseDeviceList(
        "{\"id\":77,\"port\":5,"
        "\"boards\":[{\"id\":1,\"extra\":[{\"id\":9}],\"nested\":{\"id\":8}},5,\"x\",[{\"id\":6}]],"
        "\"misc\":[{\"id\":2}],\"bootloaders\":{\"serial\":\"S\"}}");
    EXPECT_EQ(lists().GetDeviceIds(), (std::vector<int32_t>{1}));
    // A board reply holds no records of its own either.
    lists().parse_response(1, "{\"boards\":[{\"id\":5}],\"list\":[{\"port\":12}],\"port\":12003}");
    EXPECT_EQ(lists().GetDeviceIds(), (std::vector<int32_t>{1}));
    EXPECT_EQ(Board(1).port, 12003);
}

TEST_F(DeviceListsTest, NumbersOutOfRangeLeaveTheFieldAsItWas) {
    lists().ParseDeviceList("{\"boards\":[{\"id\":2,\"port\":12002,\"boardType\":7,\"boardCapabilities\":9}]}");
    // 1e400 reads as infinity; the others exceed their fields.
    lists().parse_response(2, "{\"port\":3e9,\"boardType\":1e400,\"boardCapabilities\":-1e400,\"id\":-2147483649}");
    // The id -2147483649 is one below the int32 minimum, so it is not applied and the board can
    // still be found as 2.
    BoardInfo b = Board(2);
    EXPECT_EQ(b.port, 12002);
    EXPECT_EQ(b.boardType, 7);
    EXPECT_EQ(b.boardCapabilities, 9u);
    // Values that fit are converted: 12007.9 is truncated to 12007, and -1 becomes 255 in the
    // 8-bit board type and 0xffffffff in the 32-bit capabilities.
    lists().parse_response(2, "{\"port\":12007.9,\"boardType\":-1,\"boardCapabilities\":-1}");
    b = Board(2);
    EXPECT_EQ(b.port, 12007);  // toward zero
    EXPECT_EQ(b.boardType, 255);
    EXPECT_EQ(b.boardCapabilities, 0xffffffffu);
}

TEST_F(DeviceListsTest, PeerTextsAreBoundedAndPrintable) {
    std::string longSerial(300, 's');
    lists().ParseDeviceList(
        ("{\"boards\":[{\"id\":1,\"serial\":\"" + longSerial + "\",\"desc\":\"a\\u0007b\\u00ffc\\nd\"}]}").c_str());
    BoardInfo b = Board(1);
    EXPECT_EQ(b.serial, std::string(255, 's'));
    EXPECT_EQ(b.desc, "a?b?c?d");
    // The string is built with an explicit length of 3 so the NUL byte between x and y is kept;
    // BoundPeerText then turns it into '?'.
    EXPECT_EQ(BoundPeerText(std::string("x\0y", 3)), "x?y");
}

// Serials are compared as whole texts, so "A" does not match "A1" and "" matches nothing. Each
// failed lookup leaves its output arguments as they were.
TEST_F(DeviceListsTest, LookupsMatchWholeTextsAndLeaveOutValuesOnFailure) {
    lists().ParseDeviceList(
        "{\"boards\":[{\"id\":3,\"serial\":\"A1\",\"path\":\"p3\",\"desc\":\"board\"}],"
        "\"bootloaders\":[{\"serial\":\"A1\",\"path\":\"boot\"},{\"serial\":\"B2\",\"path\":\"p2\",\"desc\":\"loader\"}"
        "]}");
    std::string path = "unchanged";
    bool isBootloader = true;
    EXPECT_EQ(lists().FindDeviceBySerial("A", path, isBootloader), COMM_DEVICE_ID_UNAVAILABLE);
    EXPECT_EQ(lists().FindDeviceBySerial("", path, isBootloader), COMM_DEVICE_ID_UNAVAILABLE);
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(lists().FindDeviceBySerial("A1", path, isBootloader), COMM_OK);  // the board comes first
    EXPECT_EQ(path, "p3");
    EXPECT_FALSE(isBootloader);
    EXPECT_EQ(lists().FindDeviceBySerial("B2", path, isBootloader), COMM_OK);
    EXPECT_TRUE(isBootloader);
    // The second argument selects the bootloader list. A1 is found there as the first bootloader,
    // while B2 is not among the boards.
    EXPECT_TRUE(lists().IsSerialListed("A1", true));
    EXPECT_FALSE(lists().IsSerialListed("B2", false));

    std::string text = "unchanged";
    // Id 10002 is the second bootloader (B2), so its description is "loader".
    EXPECT_EQ(lists().GetDeviceDescription(10002, text), COMM_OK);
    EXPECT_EQ(text, "loader");
    EXPECT_EQ(lists().GetDeviceSerial(99, text), COMM_DEVICE_ID_UNAVAILABLE);
    // The failed firmware-version lookup leaves text holding "loader" from the successful call
    // before it.
    EXPECT_EQ(lists().GetFwVersion(10001, text), COMM_DEVICE_ID_UNAVAILABLE);
    EXPECT_EQ(text, "loader");
    // FindBoardIndex gives the position in the board list, here 0. GetBoardPort gives -1 for an id
    // that belongs to a bootloader.
    EXPECT_EQ(lists().FindBoardIndex(3), 0);
    EXPECT_EQ(lists().GetBoardPort(10001), -1);
}

// A reply for id 4, which is not listed, adds no board, and a cut reply for board 3 keeps its
// port. ClearDeviceLists then empties the lists.
TEST_F(DeviceListsTest, BoardReplyForAnUnlistedIdChangesNothing) {
    lists().ParseDeviceList("{\"boards\":[{\"id\":3,\"port\":12001}]}");
    lists().parse_response(4, "{\"id\":4,\"port\":12004}");
    lists().parse_response(3, "{\"port\":");  // malformed
    EXPECT_EQ(lists().GetDeviceIds(), (std::vector<int32_t>{3}));
    EXPECT_EQ(lists().GetBoardPort(3), 12001);
    lists().ClearDeviceLists();
    EXPECT_TRUE(lists().GetDeviceIds().empty());
}

}  // namespace
}  // namespace qvtr
