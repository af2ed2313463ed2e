// How long the HTTP link's exports wait on a network that does not answer: a connect that is
// never accepted, and a service that takes requests and answers none.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"
#include "tests/core/api_test_support.h"
#include "tests/support/wait_until.h"

namespace qvtr::test {
namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A listener that never accepts, with its accept queue filled: a further connect to it is not
// answered until the connecting side gives up.
class FullListener {
public:
    FullListener() {
        listening_ = listener_.Listen(0);
        vrl::platform::SocketAddress address;
        if (!listening_ || !vrl::platform::ParseIpLiteral("127.0.0.1", listener_.Port(), address)) return;
        for (int i = 0; i < 256 && !full_; ++i) {
            vrl::platform::TcpSocket socket;
            if (socket.Connect(address, 0, 300).ok()) {
                queued_.push_back(std::move(socket));
            } else {
                full_ = true;
            }
        }
    }
    bool Full() const { return listening_ && full_; }
    uint16_t Port() const { return listener_.Port(); }

private:
    vrl::platform::TcpListener listener_;
    std::vector<vrl::platform::TcpSocket> queued_;
    bool listening_ = false;
    bool full_ = false;
};

class ApiHttpLinkWaitsThreadsTest : public ApiTest {};

TEST_F(ApiHttpLinkWaitsThreadsTest, StatusReadsDoNotWaitForAnHttpConnectThatIsNotAnswered) {
    StartSim();
    FullListener http;
    ASSERT_TRUE(http.Full());
    environment_->Set("QVTR_DAL_HTTP_PORT", std::to_string(http.Port()));
    Load(QVTR_LOG_LEVEL_ERROR);
    ConnectHost();

    std::atomic<bool> done{false};
    int32_t connectCode = 0;
    const auto begin = Clock::now();
    std::thread connect([&] {
        connectCode = DAL(QVTR_DAL_HttpConnect)();
        done.store(true);
    });
    auto status = DAL(QVTR_DAL_HttpGetConnectionStatus);
    double worst = 0.0;
    int reads = 0;
    while (!done.load()) {
        const auto start = Clock::now();
        bool open = true;
        int32_t port = 0;
        EXPECT_EQ(status(&open, &port), QVTR_API_OK);
        EXPECT_FALSE(open);
        worst = std::max(worst, MillisecondsSince(start));
        ++reads;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    connect.join();
    const double connectMs = MillisecondsSince(begin);
    std::cout << "HttpConnect to a full accept queue: " << connectMs << " ms; " << reads
              << " status reads meanwhile, the longest " << worst << " ms\n";
    EXPECT_EQ(connectCode, QVTR_API_ERR_HTTP_CONNECT);
    EXPECT_GT(connectMs, 1000.0);  // the connect itself did wait
    EXPECT_GT(reads, 10);
    EXPECT_LT(worst, 200.0);
}

// Every scan of the service held back (its keep-alive answered, so that no status request
// stands before the scan): the scan ends with the receive time-out, the pump puts a new
// connection in place (the service took it), and another scan goes out on it. The disconnect
// closes that connection instead of waiting out the reply that is not coming.
TEST_F(ApiHttpLinkWaitsThreadsTest, HttpDisconnectAfterAScanThatNothingAnsweredEndsWithinASecond) {
    StartSim({"id=1,serial=QVB-ONE"});
    Load(QVTR_LOG_LEVEL_INFO);  // the link's lines tell when the scan is out
    ConnectHost();
    ASSERT_EQ(DAL(QVTR_DAL_HttpConnect)(), QVTR_API_OK);
    ASSERT_EQ(Sim().Command("fault http delay 60000 on=scan count=1000").rfind("ok", 0), 0u);
    auto scan = DAL(QVTR_DAL_FindAttachedDevices);
    int32_t count = -1;
    ASSERT_EQ(scan(&count), QVTR_API_ERR_RX_TIMEOUT);

    const size_t before = LogText().size();
    int32_t secondCode = 0;
    std::thread second([&] {
        int32_t n = -1;
        secondCode = scan(&n);
    });
    // Out and waiting for its reply: the last request sent since has no answer (the keep-alive's
    // status requests are answered at once).
    const bool out = WaitUntil([&] {
        const std::string since = LogText().substr(before);
        const size_t sent = since.rfind("Sending HTTP request command: GET");
        return sent != std::string::npos && since.find("Response received", sent) == std::string::npos;
    });
    EXPECT_TRUE(out) << LogText().substr(before);
    const auto start = Clock::now();
    EXPECT_EQ(DAL(QVTR_DAL_HttpDisconnect)(), QVTR_API_OK);
    const double disconnectMs = MillisecondsSince(start);
    second.join();
    const double secondMs = MillisecondsSince(start);
    std::cout << "HttpDisconnect after a scan that nothing answered: " << disconnectMs
              << " ms; the scan it cut short ended after " << secondMs << " ms with " << secondCode << "\n";
    EXPECT_LT(disconnectMs, 1000.0);
    EXPECT_LT(secondMs, 1000.0);
    EXPECT_NE(secondCode, QVTR_API_OK);
    bool open = true;
    int32_t port = 0;
    ASSERT_EQ(DAL(QVTR_DAL_HttpGetConnectionStatus)(&open, &port), QVTR_API_OK);
    EXPECT_FALSE(open);
    // The host was not lost: the caller closed the link.
    bool connected = false;
    const char* host = nullptr;
    ASSERT_EQ(DAL(QVTR_DAL_HostGetConnectionStatus)(&connected, &host), QVTR_API_OK);
    EXPECT_TRUE(connected);
}

}  // namespace
}  // namespace qvtr::test
