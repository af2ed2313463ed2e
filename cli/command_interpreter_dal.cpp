/*
 * Builds the console program's interpreter over the device access library and stops its continuous
 * acquisition. The constructor registers the command table, enters the work folder and adds a
 * periodic acquisition task that starts disabled. Both stop paths go through ClaimCaqStop, so only
 * the claiming caller finishes a stop. The exit path waits for the task and the timer thread; the
 * signal path waits only for a pass's write and then stops the library. The failure helpers pass
 * the current library table to the shared report functions.
 */
#include "cli/command_interpreter_dal.h"

#include "cli/console_folders.h"
#include "cli/console_output.h"
#include "cli/dal_command_table.h"
#include "cli/dal_failure_report.h"
#include "cli/output_file.h"
#include "dal/core/log/log.h"
#include "dal/core/qvtr_dal.h"
#include "platform/memory.h"

#ifndef VRL_DEFAULT_HOME
// Without a build-time install folder, an empty default is passed.
#define VRL_DEFAULT_HOME ""
#endif

namespace qvtr {

ConsoleFolderSettings ConsoleFoldersFromEnvironment() {
    ConsoleFolderSettings folders;
    folders.installFolder = InstallFolder(ProcessEnvironment, VRL_DEFAULT_HOME);
    folders.workFolderBase = WorkFolderBase(ProcessEnvironment);
    return folders;
}

CommandInterpreter_dal::CommandInterpreter_dal(CommandLineInterface& console)
    : CommandInterpreter_dal(console, ConsoleFoldersFromEnvironment()) {}

CommandInterpreter_dal::CommandInterpreter_dal(CommandLineInterface& console, ConsoleFolderSettings folders)
    : console_(console),
      folders_(std::move(folders)),
      availableMemory_(vrl::platform::AvailableMemoryBytes),
      readBuffer_(kReadBufferBytes) {
    RegisterCommandTable(kDalCommandTable, kDalCommandCount);
    InitWorkFolder(folders_.workFolderBase);
    timer_.SetName("High-Speed");
    timer_.SetDescription("CLI Data acquisition operations");
    // The task is added and then disabled at once, so no pass runs right after construction.
    caqTaskId_ = timer_.AddTimer(kCaqTaskPeriodMs, &CommandInterpreter_dal::OnAcquisitionTimer, this);
    timer_.DisableTimer(caqTaskId_);
}

CommandInterpreter_dal::~CommandInterpreter_dal() {
    // A stop that the task made by itself may still be ending its pass.
    timer_.DisableTimer(caqTaskId_);
    timer_.Stop(true);
}

int32_t CommandInterpreter_dal::ApplyLogLevel(int level) {
    // The range check comes before any change, so a refused level leaves every setting as it was.
    if (level < 0 || level >= kLogLevelCount) return QVTR_API_ERR_INVALID_INPUT;
    SetLogLevel(level);
    // Before the library is accepted only the console's level changes, but the name is still
    // stored.
    if (api_ != nullptr) {
        int32_t status = api_->QVTR_DAL_SetLogLevel(level);
        if (status != 0) return status;
    }
    settings_.Store(kSettingLogLevel, kLogLevelNames[level]);
    return 0;
}

void CommandInterpreter_dal::StopContinuousAcquisitionForExit() {
    // A stop is finished here only from the running state after winning the claim: it waits, and
    // its lines use indent 1.
    if (caqState_.load() == kCaqRunning && ClaimCaqStop()) FinishCaqStop(true, 1);
    // A stop the task claimed itself ends within its pass.
    timer_.Stop(true);
}

void CommandInterpreter_dal::StopContinuousAcquisitionForSignal() {
    // No pass writes from here on; one that is writing ends with its checkpoint first.
    caqEndingBySignal_.store(true);
    { std::lock_guard<std::mutex> passDone(caqPassWriteLock_); }
    if (!ClaimCaqStop()) return;  // a stop under way ends within its pass, and the end waits for its file
    timer_.DisableTimer(caqTaskId_);
    if (api_ != nullptr) api_->QVTR_DAL_StopContinuousAcquisition();
}

void CommandInterpreter_dal::ReportDalFailureNamed(const char* exportName, int32_t status) const {
    PrintDalFailure(api_, exportName, status);
}

void CommandInterpreter_dal::LogDalFailureNamed(const char* exportName, int32_t status) const {
    qvtr::LogDalFailure(api_, exportName, status);
}

CommandLineResult CommandInterpreter_dal::RefuseWithoutLibrary() {
    ConsolePrintError("The device access library is not loaded");
    return CLI_RESULT_FAILED;
}

std::string CommandInterpreter_dal::ErrorText(int32_t status) const { return GetDalErrorText(api_, status); }

}  // namespace qvtr
