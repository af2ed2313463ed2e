// The HTTP client against the simulated service: lists, the bootloader round trip, uploads that
// the service stores, failing replies, and the HTTP link beside a board connection.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dal/core/root/device_access.h"
#include "dal/core/qvtr_dal.h"
#include "dal/link/bridge_manager.h"
#include "dal/link/http_client.h"
#include "tests/core/ctrl_rig.h"

namespace qvtr::ctrl_test {
namespace {

// The serial the simulator lists as a board. The tests move it into and out of the bootloader
// list.
const std::string kSerial = "QVB00001";

// The fixture sits on CtrlRig, which provides sim, root and the control, data, comm and ctrl
// accessors. It opens an HTTP link to the simulator's HTTP port and keeps a scratch directory for
// firmware files.
class HttpClientRig : public CtrlRig {
protected:
    void SetUp() override {
        CtrlRig::SetUp();
        // When the base set-up skips the test or fails fatally, no directory is made and no link
        // is opened, so http stays null.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // A random suffix keeps the directories of separate runs apart. TearDown removes the
        // directory again.
        files_ = std::filesystem::temp_directory_path() / ("http_fw_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(files_);
        OpenHttp();
    }

    // The base tear-down runs before the files are removed. files_ is empty when SetUp returned
    // early, and then nothing is deleted.
    void TearDown() override {
        CtrlRig::TearDown();
        if (!files_.empty()) {
            std::filesystem::remove_all(files_);
        }
    }

    // What the HTTP connect of the C interface does: socket, link, bridge, then the keep-alive.
    void OpenHttp() {
        // The order matters. The socket opens first; the data path then takes it and is marked as
        // an HTTP link; earlier queued requests are cleared; the HTTP client becomes active; and
        // the keep-alive timers start only after all of that.
        vrl::platform::TcpSocket socket;
        ASSERT_EQ(control().OpenSocket(socket, sim.HttpPort(), 10000), API_OK);
        data().OpenLink(std::move(socket));
        data().SetHttpLink(true);
        comm().ClearQueue();
        ASSERT_EQ(comm().Bridges().ActivateHttpClient(), API_OK);
        ctrl().StartConnectionTimers(false);
        // The active bridge is returned as its base type. The checked cast makes sure it really is
        // the HTTP client before the tests call its own methods.
        http = dynamic_cast<HTTPClient*>(comm().Bridges().GetHttpClient());
        ASSERT_NE(http, nullptr);
    }

    std::string WriteFile(const std::string& name, const std::vector<char>& bytes) {
        const auto path = files_ / name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // The fixed seed 7 gives the same bytes on every run, so an upload stored by the service can
    // be compared byte for byte.
    static std::vector<char> Image(size_t size) {
        std::mt19937 random(7);
        std::vector<char> bytes(size);
        for (char& b : bytes) {
            b = static_cast<char>(random());
        }
        return bytes;
    }

    // Checks whether kSerial is in the data path's bootloader list (true) or its board list
    // (false).
    bool Listed(bool bootloaders) { return data().Lists().IsSerialListed(kSerial, bootloaders); }

    HTTPClient* http = nullptr;
    std::filesystem::path files_;
};

TEST_F(HttpClientRig, KeepAliveStatusAndScanFillTheLists) {
    data().ClearDeviceLists();
    // The keep-alive asks for the status at once.
    ASSERT_TRUE(WaitUntil([this] { return Listed(false); }));
    data().ClearDeviceLists();
    ASSERT_EQ(http->BootloaderScan(), API_OK);
    EXPECT_TRUE(Listed(false));
    // rfind with position 0 looks only at the start, so this checks that the reply begins with the
    // boards array.
    EXPECT_EQ(http->LastReply().rfind("{\"boards\":", 0), 0u);
}

// After one good scan, the simulator answers the next scan with status 500. The client returns the
// HTTP connect error, keeps the lists from the first scan, and the link stays alive.
TEST_F(HttpClientRig, RefusedScanLeavesTheListsAsTheyWere) {
    ASSERT_EQ(http->BootloaderScan(), API_OK);
    ASSERT_EQ(sim.Command("fault http status 500 on=scan").rfind("ok", 0), 0u);
    EXPECT_EQ(http->BootloaderScan(), QVTR_API_ERR_HTTP_CONNECT);
    EXPECT_TRUE(Listed(false));
    EXPECT_TRUE(data().IsLinkAlive());
}

// Before entering the bootloader, an unknown serial is refused and an upload is an invalid
// request. Once in the bootloader, asking for the mode again succeeds, while the POST itself is
// refused. Waiting for the application finally brings the serial back to the board list.
TEST_F(HttpClientRig, BootloaderRoundTripWithAnUploadTheServiceStores) {
    const std::vector<char> image = Image(12000);
    const std::string file = WriteFile("app.zip", image);
    EXPECT_EQ(http->BootloaderMode("QVB99999"), QVTR_API_ERR_DEVICE_ID_UNAVAILABLE);
    EXPECT_EQ(http->FirmwareUpload(kSerial, file), QVTR_API_ERR_INVALID_REQUEST);  // not in its bootloader

    ASSERT_EQ(http->EnterBootloader(kSerial), API_OK);
    EXPECT_TRUE(Listed(true));
    EXPECT_EQ(http->BootloaderMode(kSerial), API_OK);  // already there: nothing sent
    EXPECT_EQ(http->PostBootloaderMode(kSerial), QVTR_API_ERR_INVALID_REQUEST);

    ASSERT_EQ(http->FirmwareUpload(kSerial, file), API_OK);
    EXPECT_NE(http->LastReply().find("Done!"), std::string::npos);
    // The simulator's "uploads" answer holds "ok", a count, then entries of the form path:size.
    // The path is everything before the last colon, so a path that contains colons is still split
    // correctly.
    std::istringstream uploads(sim.Command("uploads"));
    std::string ok;
    std::string count;
    std::string entry;
    uploads >> ok >> count >> entry;
    ASSERT_EQ(ok + " " + count, "ok 1");
    const std::string stored = entry.substr(0, entry.rfind(':'));
    EXPECT_EQ(entry.substr(entry.rfind(':') + 1), "12000");
    std::ifstream in(stored, std::ios::binary);
    // Reads the stored file whole and compares it with the image that was sent.
    EXPECT_EQ(std::vector<char>(std::istreambuf_iterator<char>(in), {}), image);

    EXPECT_EQ(http->WaitForApplication(kSerial), API_OK);
    EXPECT_TRUE(Listed(false));
}

TEST_F(HttpClientRig, FailingRepliesGiveTheirOwnCodes) {
    // Refused, or answered with a failure: either way a whole reply, so the link stays.
    for (const char* fault : {"fault http fail on=dfu", "fault http status 500 on=dfu"}) {
        ASSERT_EQ(sim.Command(fault).rfind("ok", 0), 0u);
        EXPECT_EQ(http->BootloaderMode(kSerial), QVTR_API_ERR_BOOTLOADER_FAILED) << fault;
    }
    EXPECT_TRUE(Listed(false));
    // After the failed mode requests the serial is still a board, so the bootloader is entered for
    // real before the upload faults are tried.
    ASSERT_EQ(http->EnterBootloader(kSerial), API_OK);
    const std::string file = WriteFile("app.zip", Image(3000));
    for (const char* fault : {"fault http fail on=upload", "fault http status 413 on=upload"}) {
        ASSERT_EQ(sim.Command(fault).rfind("ok", 0), 0u);
        EXPECT_EQ(http->FirmwareUpload(kSerial, file), QVTR_API_ERR_FIRMWARE_UPLOAD_FAILED) << fault;
    }
    EXPECT_TRUE(data().IsLinkAlive());
    // Neither failing upload was stored by the service.
    EXPECT_EQ(sim.Command("uploads"), "ok 0");
}

// Each of these files is refused as invalid input: a missing file, an empty one, a name containing
// a double quote, and a directory. The service records no upload.
TEST_F(HttpClientRig, UploadRefusesUnusableFiles) {
    ASSERT_EQ(http->EnterBootloader(kSerial), API_OK);
    EXPECT_EQ(http->FirmwareUpload(kSerial, (files_ / "missing.zip").string()), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(http->FirmwareUpload(kSerial, WriteFile("empty.zip", {})), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(http->FirmwareUpload(kSerial, WriteFile("a\"b.zip", Image(10))), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(http->FirmwareUpload(kSerial, files_.string()), QVTR_API_ERR_INVALID_INPUT);
    EXPECT_EQ(sim.Command("uploads"), "ok 0");
}

// After a failed exchange the connection is out of step, also when the code itself (a reply
// without its length) would leave a link usable.
class HttpUploadBroken : public HttpClientRig, public ::testing::WithParamInterface<const char*> {};

TEST_P(HttpUploadBroken, GivesUpTheLink) {
    ASSERT_EQ(http->EnterBootloader(kSerial), API_OK);
    const std::string file = WriteFile("app.zip", Image(20000));
    ASSERT_EQ(sim.Command(std::string("fault http ") + GetParam() + " on=upload").rfind("ok", 0), 0u);
    const int32_t code = http->FirmwareUpload(kSerial, file);
    // The exact code depends on the fault. It only has to be below -99, and it must come back once
    // more as the loss code below.
    EXPECT_LT(code, -99);
    EXPECT_FALSE(data().IsLinkAlive());
    // The root let the link go with the host before the upload heard its result; the lists
    // stay, and the code the link ended with is told once.
    EXPECT_FALSE(control().HasHost());
    EXPECT_FALSE(data().IsHttpLink());
    EXPECT_FALSE(ctrl().IsKeepAliveServing());
    EXPECT_TRUE(Listed(true));
    // TakeHttpLossCode hands out the stored code once and returns 0 after that.
    EXPECT_EQ(data().TakeHttpLossCode(), code);
    EXPECT_EQ(data().TakeHttpLossCode(), 0);
}

// The suite runs once per fault word, and each word is sent to the simulator as "fault http <word>
// on=upload".
INSTANTIATE_TEST_SUITE_P(Faults, HttpUploadBroken, ::testing::Values("close", "nolength"));

// Disconnecting stops the keep-alive and closes the link, and a second disconnect still returns
// API_OK. After reopening, a claimed upload makes a device connect fail while the HTTP link stays.
// Once the upload is released, the connect replaces the HTTP link with board 1 on a different
// active bridge.
TEST_F(HttpClientRig, DisconnectClosesTheLinkAndADeviceConnectTakesItsPlace) {
    EXPECT_TRUE(ctrl().IsKeepAliveServing());
    EXPECT_EQ(root->DisconnectHttp(), API_OK);
    EXPECT_FALSE(data().IsHttpLink());
    EXPECT_FALSE(data().IsLinkOpen());
    EXPECT_FALSE(ctrl().IsKeepAliveServing());
    EXPECT_EQ(root->DisconnectHttp(), API_OK);

    OpenHttp();
    ASSERT_TRUE(ctrl().ClaimUpload());
    EXPECT_EQ(root->ConnectDevice(1), QVTR_API_ERR_SAME_OPERATION_RUNNING);
    EXPECT_TRUE(data().IsHttpLink());
    ctrl().ReleaseUpload();
    ASSERT_EQ(root->ConnectDevice(1), API_OK);
    EXPECT_FALSE(data().IsHttpLink());
    EXPECT_EQ(control().DeviceId(), 1);
    EXPECT_NE(comm().Bridges().GetActiveBridge(), http);
}

}  // namespace
}  // namespace qvtr::ctrl_test
