#include "cli/command_interpreter_dal.h"

#include <gtest/gtest.h>

#include <string>

namespace qvtr {
namespace {

// No work folder: the tests keep their own current folder.
ConsoleFolderSettings NoFolders() { return {}; }

TEST(CommandInterpreterDalTest, ServesTheWholeTableBeforeTheLibraryIsAccepted) {
    CommandLineInterface console;
    CommandInterpreter_dal interpreter(console, NoFolders());
    EXPECT_EQ(interpreter.GetDalInterface(), nullptr);
    EXPECT_STREQ(interpreter.Catalogue().GetActivePartNo(), "TQS7430D-10");

    testing::internal::CaptureStdout();
    EXPECT_EQ(interpreter.ExecuteLine("quit"), CLI_RESULT_QUIT);
    EXPECT_EQ(interpreter.ExecuteLine("help"), CLI_RESULT_DONE);
    // Library commands wait for the library.
    EXPECT_EQ(interpreter.ExecuteLine("status conn"), CLI_RESULT_FAILED);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("    show: Shows the required document\n"), std::string::npos);
    EXPECT_NE(output.find("\nError: The device access library is not loaded\n"), std::string::npos);
}

// A failure is reported under the name of the table entry that was called: once as an error line
// for the user, or as a debug line alone where the command prints the cause itself.
TEST(CommandInterpreterDalTest, PrintedFailureNamesTheExportCodeAndText) {
    CommandLineInterface console;
    CommandInterpreter_dal interpreter(console, NoFolders());
    DalApiTable api;
    api.QVTR_DAL_GetErrorMessage = [](ApiErrorCode, const char** text) -> ApiErrorCode {
        *text = "No device connected";
        return 0;
    };
    interpreter.SetDalInterface(&api);
    testing::internal::CaptureStdout();
    interpreter.LogDalFailure(&DalApiTable::QVTR_DAL_HostConnect, -126);  // a debug-level line only
    interpreter.ReportDalFailure(&DalApiTable::QVTR_DAL_DeviceConnect, -126);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error: QVTR_DAL_DeviceConnect failed with error: -126: No device connected\n");
}

// Entries of one type are told apart by the entry, not by the type.
TEST(CommandInterpreterDalTest, EveryEntryKnowsItsExportName) {
    EXPECT_STREQ(DalExportName(&DalApiTable::QVTR_DAL_Cleanup), "QVTR_DAL_Cleanup");
    EXPECT_STREQ(DalExportName(&DalApiTable::QVTR_DAL_FFT_GetSignalPSD), "QVTR_DAL_FFT_GetSignalPSD");
    EXPECT_STREQ(DalExportName(&DalApiTable::QVTR_DAL_FFT_GetInputPSD), "QVTR_DAL_FFT_GetInputPSD");
    EXPECT_STREQ(DalExportName(&DalApiTable::QVTR_DAL_DAC_IsInjectionRunning), "QVTR_DAL_DAC_IsInjectionRunning");
}

}  // namespace
}  // namespace qvtr
