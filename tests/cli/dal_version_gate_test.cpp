/*
 * Checks the DAL version gate against a fake library table whose version queries read one global,
 * with each case setting the numbers or a failing status. Every case captures what the gate prints
 * to standard output and whether it accepts. The fake's error-message entry maps -300 to a text,
 * so failure lines can be compared exactly. A second test checks the error-text fallback for a
 * null or unbound table.
 */
#include "cli/dal_version_gate.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/dal_api_table.h"
#include "cli/dal_failure_report.h"
#include "dal/core/log/log.h"
#include "dal/core/qvtr_dal.h"

namespace qvtr {
namespace {

// What the fake library answers.
struct Versions {
    // The four numbers have no defaults because every case sets them in its aggregate; the two
    // statuses default to 0, which is a successful query.
    uint8_t major, minor, patch, devel;
    int32_t apiStatus = 0;
    int32_t develStatus = 0;
};
// Read by the lambdas in FakeApi, which capture nothing; each loop pass overwrites the whole value
// before the gate is called.
Versions answer;

DalApiTable FakeApi() {
    DalApiTable api;
    api.QVTR_DAL_GetAPIVersion = [](uint8_t* major, uint8_t* minor, uint8_t* patch) -> ApiErrorCode {
        // On failure the query still writes major 1 and minor 4 but not patch; the expected v0.0.0
        // shows the gate does not use these after a failed status.
        if (answer.apiStatus != 0) {
            *major = 1;  // a failing query that still wrote something must not pass
            *minor = 4;
            return answer.apiStatus;
        }
        *major = answer.major;
        *minor = answer.minor;
        *patch = answer.patch;
        return 0;
    };
    api.QVTR_DAL_GetAPIDevelVersion = [](uint8_t* devel) -> ApiErrorCode {
        if (answer.develStatus != 0) {
            *devel = 9;
            return answer.develStatus;
        }
        *devel = answer.devel;
        return 0;
    };
    api.QVTR_DAL_GetErrorMessage = [](ApiErrorCode code, const char** text) -> ApiErrorCode {
        *text = code == -300 ? "Invalid request" : "Other";
        return 0;
    };
    return api;
}

struct GateCase {
    Versions versions;
    bool accepted;
    std::string output;  // what the user sees (the logger's console lines not counted)
};

class DalVersionGateTest : public testing::Test {
protected:
    // LOG_NONE keeps logger lines out of the captured text, so only the gate's own prints are
    // compared.
    void SetUp() override { SetLogLevel(LOG_NONE); }  // only the program's own prints
    void TearDown() override { SetLogLevel(LOG_ERROR); }
};

TEST_F(DalVersionGateTest, AcceptsApi14WithDevelopmentVersion5OrLater) {
    const GateCase cases[] = {
        {{1, 4, 0, 5}, true, ""},
        {{1, 4, 0, 7},
         true,
         "Info: Using a DAL library version v1.4.0.7 newer but compatible with the supported version v1.4.0.5, "
         "and no updates are required.\n"},
        {{1, 4, 2, 5},
         true,
         "Info: Using a DAL library version v1.4.2 newer but compatible with the supported version v1.4.0, and "
         "no updates are required.\n"},
        {{1, 4, 2, 9},
         true,
         "Info: Using a DAL library version v1.4.2 newer but compatible with the supported version v1.4.0, and "
         "no updates are required.\n"},
        {{1, 5, 0, 5},
         false,
         "MAJOR ERROR: DAL library version v1.5.0 is NOT compatible with supported version v1.4.0 !\n"},
        {{2, 4, 0, 5},
         false,
         "MAJOR ERROR: DAL library version v2.4.0 is NOT compatible with supported version v1.4.0 !\n"},
        {{1, 3, 9, 9},
         false,
         "MAJOR ERROR: DAL library version v1.3.9 is NOT compatible with supported version v1.4.0 !\n"},
        {{1, 4, 0, 4},
         false,
         "MAJOR ERROR: DAL library version v1.4.0.4 is NOT compatible with supported version v1.4.0.5 !\n"},
        {{1, 4, 3, 0},
         false,
         "MAJOR ERROR: DAL library version v1.4.3.0 is NOT compatible with supported version v1.4.0.5 !\n"},
        {{1, 4, 0, 5, -300, 0},
         false,
         "Error: QVTR_DAL_GetAPIVersion failed with error: -300: Invalid request\n"
         "MAJOR ERROR: DAL library version v0.0.0 is NOT compatible with supported version v1.4.0 !\n"},
        {{1, 4, 0, 5, 0, -300},
         false,
         "Error: QVTR_DAL_GetAPIDevelVersion failed with error: -300: Invalid request\n"
         "MAJOR ERROR: DAL library version v1.4.0.0 is NOT compatible with supported version v1.4.0.5 !\n"},
    };
    DalApiTable api = FakeApi();
    for (const GateCase& c : cases) {
        answer = c.versions;
        // The capture covers only the gate call, and each case's text is compared whole, so one
        // extra or missing newline fails it.
        testing::internal::CaptureStdout();
        bool accepted = PassDalVersionGate(api);
        std::string output = testing::internal::GetCapturedStdout();
        // The expected text is streamed with a wrong verdict to show which case broke.
        EXPECT_EQ(accepted, c.accepted) << c.output;
        EXPECT_EQ(output, c.output);
    }
}

TEST_F(DalVersionGateTest, ErrorTextFallsBackWhenTheLibraryCanNotGiveOne) {
    // A null table and a default-constructed one, with no bound entries, both give the fallback;
    // only the bound fake yields its own message.
    EXPECT_EQ(GetDalErrorText(nullptr, QVTR_API_ERR_INVALID_REQUEST), "Unknown error");
    DalApiTable unbound;
    EXPECT_EQ(GetDalErrorText(&unbound, QVTR_API_ERR_INVALID_REQUEST), "Unknown error");
    DalApiTable api = FakeApi();
    EXPECT_EQ(GetDalErrorText(&api, QVTR_API_ERR_INVALID_REQUEST), "Invalid request");
}

}  // namespace
}  // namespace qvtr
