// A board link lost under a waiting export: the export ends with the link's code once the
// library has let host and board go, and a connect made at once after it stays connected.
#include <string>

#include "tests/core/api_test_support.h"

namespace qvtr::test {
namespace {

class ApiBoardLinkLossThreadsTest : public ApiTest {
protected:
    bool BoardConnected() {
        bool connected = false;
        bool online = false;
        int32_t id = -1;
        EXPECT_EQ(DAL(QVTR_DAL_DeviceGetConnectionStatus)(&connected, &id, &online), QVTR_API_OK);
        return connected && id == 1;
    }
};

struct LossCase {
    const char* name;
    const char* fault;
    int32_t expected;  // 0: any link code
};

TEST_F(ApiBoardLinkLossThreadsTest, TheExportEndsWithTheLinkCodeAndAReconnectAtOnceStays) {
    StartSim();
    Load(QVTR_LOG_LEVEL_INFO);
    ConnectBoard();
    const LossCase cases[] = {
        {"closed board link", "fault board 1 close on=m", 0},
        {"board reply that never comes", "fault board 1 delay 8000 on=m", QVTR_API_ERR_RX_TIMEOUT},
    };
    for (const LossCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Sim().Command(c.fault).rfind("ok", 0), 0u);
        const int32_t code = DAL(QVTR_DAL_ReqMetadata)();
        if (c.expected != 0) {
            EXPECT_EQ(code, c.expected);
        } else {
            EXPECT_LT(code, -99);
            EXPECT_NE(code, QVTR_API_ERR_COMM_UNKNOWN);
        }
        EXPECT_FALSE(HostConnected());
        EXPECT_FALSE(BoardConnected());

        ConnectBoard();
        // The request runs after whatever the library still did with the lost link.
        EXPECT_EQ(DAL(QVTR_DAL_ReqMetadata)(), QVTR_API_OK);
        EXPECT_TRUE(HostConnected());
        EXPECT_TRUE(BoardConnected());
    }
}

}  // namespace
}  // namespace qvtr::test
