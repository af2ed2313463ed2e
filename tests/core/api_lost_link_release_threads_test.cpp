// A generic-SPI board whose link closes while a continuous acquisition or a DAC injection runs:
// the library stops it and the release that its clean-up stands for ends too, though the dead
// link never runs that clean-up, so the library is not left busy (refusing another part) until
// the next board connect.
#include <ostream>
#include <string>

#include "tests/core/api_test_support.h"
#include "tests/core/thread_test_support.h"

namespace qvtr::test {
namespace {

struct LostLinkCase {
    const char* name;
    const char* part;
    const char* fault;  // at the next request that the running exchange sends
    bool injection;
};

void PrintTo(const LostLinkCase& c, std::ostream* out) { *out << c.name; }

class ApiLostLinkReleaseThreadsTest : public ApiTest, public ::testing::WithParamInterface<LostLinkCase> {
protected:
    void SetUp() override {
        StartSim({std::string("id=1,mode=3,part=") + GetParam().part});
        Load();
    }
    bool Busy() {
        bool running = false;
        if (GetParam().injection) {
            EXPECT_EQ(DAL(QVTR_DAL_DAC_IsInjectionRunning)(&running), QVTR_API_OK);
        } else {
            EXPECT_EQ(DAL(QVTR_DAL_IsContinuousAcquisition)(&running), QVTR_API_OK);
        }
        return running;
    }
    void Start() {
        if (!GetParam().injection) {
            ASSERT_EQ(DAL(QVTR_DAL_StartContinuousAcquisition)(0), QVTR_API_OK);
            return;
        }
        ASSERT_EQ(DAL(QVTR_DAL_DAC_SetSignalInCodes)(0, QVTR_SIGNAL_SINE, 100, 0, 4095, 0), QVTR_API_OK);
        uint32_t channels[] = {0};
        uint32_t actual = 0;
        ASSERT_EQ(DAL(QVTR_DAL_DAC_PrepareSignalInjection)(channels, 1, 2000, &actual), QVTR_API_OK);
        ASSERT_EQ(DAL(QVTR_DAL_DAC_StartSignalInjection)(), QVTR_API_OK);
    }
};

TEST_P(ApiLostLinkReleaseThreadsTest, ReleaseEndsWithTheLink) {
    ASSERT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)(GetParam().part), QVTR_API_OK);
    ConnectBoard(1, QVTR_DOP_GEN_SPI);
    Start();
    ASSERT_TRUE(Busy());
    ASSERT_EQ(Sim().Command(GetParam().fault).rfind("ok", 0), 0u);
    ASSERT_TRUE(WaitUntil([this] { return !HostConnected(); }, 15000));
    EXPECT_TRUE(WaitUntil([this] { return !Busy(); }));
    // Nothing holds the part: the program's fall-back to its default part is taken.
    EXPECT_EQ(DAL(QVTR_DAL_DeviceSelectPartNo)("TQS7430D-10"), QVTR_API_OK);
}

INSTANTIATE_TEST_SUITE_P(GenericSpi, ApiLostLinkReleaseThreadsTest,
                         ::testing::Values(LostLinkCase{"continuous", "TQD824R", "fault board 1 close on=p", false},
                                           LostLinkCase{"injection", "TQV6KMB24", "fault board 1 close on=w", true}),
                         [](const ::testing::TestParamInfo<LostLinkCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qvtr::test
