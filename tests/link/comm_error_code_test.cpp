/*
 * Checks the texts the data path gives for link error codes, and that link codes are the same
 * numbers as the matching API codes. The TcpBridge is built with a null upper layer; only its data
 * path's message lookup and the free IsCommErrorCode are used.
 */
#include <gtest/gtest.h>

#include "dal/core/status/api_error_code.h"
#include "dal/link/comm_error_code.h"
#include "dal/link/data_path.h"
#include "dal/link/tcp_bridge.h"

namespace qvtr {
namespace {

TEST(CommErrorCode, TextsOfTheTableAndUnknownCodes) {
    TcpBridge bridge(nullptr);
    const DataPath& data = bridge.GetDataPath();
    EXPECT_STREQ(data.GetErrorMessage(0), "OK: No communication error");
    EXPECT_STREQ(data.GetErrorMessage(API_ERR_RX_TIMEOUT), "Request timeout on TCP Rx datapath");
    EXPECT_STREQ(data.GetErrorMessage(API_ERR_HTTP_NO_CONTENT_LENGTH),
                 "Incorrect HTTP Header: Content-Length is missing");
    EXPECT_STREQ(data.GetErrorMessage(API_ERR_SOCKET_INIT), "WinSocket initialization failed");
    // Codes outside the table, positive ones included, are not link codes and all give "Unknown
    // error".
    for (int32_t code : {-101, -1, -200, -197, 1}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(IsCommErrorCode(code));
        EXPECT_STREQ(data.GetErrorMessage(code), "Unknown error");
    }
}

TEST(CommErrorCode, CodesAreTheSameNumbersAsTheApiCodes) {
    int count = 0;
    // The range -200 to 0 holds exactly 33 link codes, so adding or removing a code changes this
    // count.
    for (int32_t code = -200; code <= 0; ++code) {
        if (IsCommErrorCode(code)) ++count;
    }
    EXPECT_EQ(count, 33);
    EXPECT_EQ(COMM_RX_TIMEOUT, API_ERR_RX_TIMEOUT);
    EXPECT_EQ(COMM_HTTP_NO_CONTENT_LENGTH, API_ERR_HTTP_NO_CONTENT_LENGTH);
    EXPECT_EQ(COMM_UNKNOWN, API_ERR_COMM_UNKNOWN);
}

}  // namespace
}  // namespace qvtr
