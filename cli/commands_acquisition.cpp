// Single-shot acquisition to a file, and continuous acquisition drained into a file by a 50 ms task
// on the program's own timer thread.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "cli/command_interpreter_dal.h"
#include "cli/console_output.h"
#include "cli/dal_command_table.h"
#include "cli/number_parse.h"
#include "cli/output_file.h"
#include "cli/sample_count.h"
#include "cli/saved_file_report.h"
#include "dal/core/log/log.h"
#include "dal/core/qvtr_dal.h"
#include "platform/clock.h"

namespace qvtr {
namespace {

constexpr const char* kOverwriteAcquisition =
    "         This file will be overwritten with the new acquired data and all existing data will be lost!";
constexpr int kDefaultCaqSeconds = 5;
// Messages of the acquisition task: one level in, as a handler's would be.
constexpr int kTaskIndent = 1;

}  // namespace

bool CommandInterpreter_dal::WarnIfCodesTruncated(SampleFileFormat format, const DeviceAttr& attr,
                                                  int indentLevel) const {
    if (format != SampleFileFormat::kBinary16 || attr.GetBitResolution() <= 16) return false;
    ConsolePrintLine(indentLevel,
                     "Warning: The codes of the active part have %d bits; the binary file keeps their low 16 bits.",
                     attr.GetBitResolution());
    return true;
}

CommandLineResult CommandInterpreter_dal::HandleDoSaq() {
    IndentScope indent(*this);
    if (HasFlag("-csv") && HasFlag("-bin")) {
        ConsolePrintError("Please specify only one format of the acquisition file");
        return CLI_RESULT_FAILED;
    }
    const SampleFileFormat format = HasFlag("-bin") ? SampleFileFormat::kBinary16 : SampleFileFormat::kCsv;
    const std::string fileName = GetPositional(0);

    if (CheckConnected(nullptr) != 0) return CLI_RESULT_DONE;
    int32_t mode = 0;
    int32_t status = api_->QVTR_DAL_GetDeviceOpMode(&mode);
    if (status != 0) {
        PrintLine("Unable to retrieve the operation mode");
        ReportDalFailure(&DalApiTable::QVTR_DAL_GetDeviceOpMode, status);
        return CLI_RESULT_DONE;
    }
    const bool firmwareMode = mode == QVTR_DOP_MCU_SIM || mode == QVTR_DOP_FW_ACQ_SPI;
    const std::string sizeText = HasOption("-s") ? GetOptionValue("-s") : (firmwareMode ? "500ks" : "1000");
    // Validation refused sizes that do not read or do not fit 32 bits.
    const uint32_t count = ParseSampleCount(sizeText).value_or(0);

    if (IsContinuousAcquisitionRunning()) {
        PrintLine("Cannot start singleshot acquisition while continuous acquisition is running...");
        return CLI_RESULT_DONE;
    }
    if (testRunning_.load()) {
        PrintLine("Cannot start singleshot acquisition while test api is running...");
        return CLI_RESULT_DONE;
    }
    if (count == 0) {
        PrintLine("Requested number of %s samples is too small. It must be at least %d.", sizeText.c_str(), 1);
        return CLI_RESULT_FAILED;
    }

    std::shared_ptr<DeviceAttr> attr = catalogue_.GetActiveAttr();
    const uint32_t bytesPerSample = attr ? attr->GetBytesPerSample() : 0;
    if (bytesPerSample < 1 || bytesPerSample > 3) {
        PrintLine("The active part delivers no samples to acquire");
        return CLI_RESULT_FAILED;
    }
    const uint64_t bytes = static_cast<uint64_t>(count) * bytesPerSample;
    // Asked before anything is allocated: a buffer beyond the machine's memory would not fail
    // at once but page the machine to a halt while the board fills it.
    const std::optional<uint64_t> available = availableMemory_ ? availableMemory_() : std::nullopt;
    if (available && bytes > *available) {
        ConsolePrintError(kSingleShotSizeError, sizeText.c_str());
        PrintLine("A single shot of %s samples needs %llu bytes of memory; this machine has %llu bytes available.",
                  sizeText.c_str(), static_cast<unsigned long long>(bytes),
                  static_cast<unsigned long long>(*available));
        return CLI_RESULT_FAILED;
    }
    std::unique_ptr<ReservedOutputFile> reserved =
        ReservedOutputFile::Reserve(fileName, kOverwriteAcquisition, GetIndentLevel(), SampleFileRecords(format));
    if (!reserved) return CLI_RESULT_FAILED;
    // Made before the shot: a folder that takes no file refuses before anything is acquired.
    std::unique_ptr<OutputFile> file = reserved->Open();
    if (!file) return CLI_RESULT_FAILED;
    PrintLine("Acquiring the requested number of %s samples, please wait...", sizeText.c_str());
    // Left uninitialised: a successful single shot has written all of it, and filling gigabytes
    // first would keep the user waiting in silence. Only a successful shot's buffer is read.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bytes]);
    if (!buffer) {
        ConsolePrintError(kSingleShotSizeError, sizeText.c_str());
        PrintLine("A single shot of %s samples needs %llu bytes of memory, which could not be allocated.",
                  sizeText.c_str(), static_cast<unsigned long long>(bytes));
        return CLI_RESULT_FAILED;
    }
    status = api_->QVTR_DAL_GetSingleShotAcquisition(buffer.get(), count);
    if (status != 0) {
        LogDalFailure(&DalApiTable::QVTR_DAL_GetSingleShotAcquisition, status);
        PrintLine("Singleshot acquisition failed with error: %d: %s", status, ErrorText(status).c_str());
        return CLI_RESULT_FAILED;
    }

    WarnIfCodesTruncated(format, *attr, GetIndentLevel());
    const auto write = [&](OutputFile& out) { return WriteSamples(buffer.get(), count, format, *attr, out); };
    return SaveAndReport(*file, write, "Singleshot acquisition samples saved in file", GetIndentLevel())
               ? CLI_RESULT_DONE
               : CLI_RESULT_FAILED;
}

CommandLineResult CommandInterpreter_dal::HandleStartCaq() {
    IndentScope indent(*this);
    if (HasFlag("-csv") && HasFlag("-bin")) {
        ConsolePrintError("Please specify only one format of the acquisition file");
        return CLI_RESULT_FAILED;
    }
    const SampleFileFormat format = HasFlag("-bin") ? SampleFileFormat::kBinary16 : SampleFileFormat::kCsv;
    // Validation took only digits whose value fits 32 bits.
    const auto duration =
        static_cast<int32_t>(HasOption("-t") ? ParseInteger(GetOptionValue("-t")).value_or(0) : kDefaultCaqSeconds);
    if (duration == 0) {
        ConsolePrintError("Acquisition time duration cannot be zero");
        return CLI_RESULT_FAILED;
    }
    const std::string fileName = GetPositional(0);

    int32_t deviceId = -1;
    if (CheckConnected(&deviceId) != 0) return CLI_RESULT_DONE;
    if (IsContinuousAcquisitionRunning()) {
        PrintLine("Continuous acquisition is already runnning...");
        return CLI_RESULT_DONE;
    }
    if (testRunning_.load()) {
        PrintLine("Cannot start continuous acquisition while test api is running...");
        return CLI_RESULT_DONE;
    }
    int expected = kCaqIdle;
    if (!caqState_.compare_exchange_strong(expected, kCaqStarting)) {
        PrintLine("Continuous acquisition is already runnning...");
        return CLI_RESULT_DONE;
    }

    std::unique_ptr<ReservedOutputFile> reserved =
        ReservedOutputFile::Reserve(fileName, kOverwriteAcquisition, GetIndentLevel(), SampleFileRecords(format));
    if (!reserved) {
        SetCaqState(kCaqIdle);
        return CLI_RESULT_FAILED;
    }
    int32_t status = api_->QVTR_DAL_StartContinuousAcquisition(static_cast<uint32_t>(kCaqReadSamples));
    if (status != 0) {
        LogDalFailure(&DalApiTable::QVTR_DAL_StartContinuousAcquisition, status);
        PrintLine("Start continuous acquisition failed with error: %d: %s", status, ErrorText(status).c_str());
        SetCaqState(kCaqIdle);
        return CLI_RESULT_FAILED;
    }
    std::shared_ptr<DeviceAttr> attr = catalogue_.GetActiveAttr();
    std::unique_ptr<OutputFile> file = reserved->Open();
    if (!file) {
        // Nothing would drain the ring: the library's acquisition ends with the command.
        status = api_->QVTR_DAL_StopContinuousAcquisition();
        if (status != 0) ReportDalFailure(&DalApiTable::QVTR_DAL_StopContinuousAcquisition, status);
        SetCaqState(kCaqIdle);
        return CLI_RESULT_FAILED;
    }
    if (attr) WarnIfCodesTruncated(format, *attr, GetIndentLevel());

    caqFile_ = std::move(file);
    caqFileName_ = fileName;
    caqFormat_ = format;
    caqDurationSeconds_ = duration;
    caqSavedSamples_ = 0;
    caqDeviceId_.store(deviceId);
    caqStartMs_.store(vrl::platform::SteadyMilliseconds());
    SetCaqState(kCaqRunning);
    PrintLine("Continuous acquisition set to run for %d seconds...", duration);
    PrintLine("Continuous acquisition successfully started for device id: %d", deviceId);

    console_.SetPromptSuffix("~");
    timer_.EnableTimer(caqTaskId_);
    timer_.Start(1);
    return CLI_RESULT_DONE;
}

void CommandInterpreter_dal::OnAcquisitionTimer(uint32_t id, void* user) {
    auto* self = static_cast<CommandInterpreter_dal*>(user);
    if (self == nullptr || id != self->caqTaskId_) return;
    self->PollCaq();
}

void CommandInterpreter_dal::PollCaq() {
    if (caqState_.load() != kCaqRunning) return;
    const uint64_t elapsedMs = vrl::platform::SteadyMilliseconds() - caqStartMs_.load();
    CaqEnd end = CaqEnd::kTimeUp;
    if (elapsedMs < static_cast<uint64_t>(caqDurationSeconds_) * 1000) {
        std::memset(readBuffer_.data(), 0, readBuffer_.size());
        int32_t read = 0;
        int32_t available = 0;
        int32_t status = api_->QVTR_DAL_GetRingAvailableSamples(readBuffer_.data(), kCaqReadSamples, &read, &available);
        if (status == 0) {
            // Never more than the buffer holds, whatever the count says.
            const uint32_t samples = read <= 0 ? 0 : static_cast<uint32_t>(std::min(read, kCaqReadSamples));
            std::shared_ptr<DeviceAttr> attr = catalogue_.GetActiveAttr();
            // Each pass ends on whole samples in the file, which a later failed write keeps.
            std::lock_guard<std::mutex> pass(caqPassWriteLock_);
            if (caqEndingBySignal_.load()) return;  // the end of the program has the file
            if (attr && WriteSamples(readBuffer_.data(), samples, caqFormat_, *attr, *caqFile_) &&
                caqFile_->Checkpoint()) {
                caqSavedSamples_ += samples;
                return;
            }
            // A file that takes no more data ends the acquisition; the stop reports the file.
            end = CaqEnd::kFileFailed;
        } else if (status == QVTR_API_ERR_CAQ_NOT_RUNNING) {
            end = CaqEnd::kLibraryStopped;
        } else {
            ConsoleOutputBlock block;
            LogDalFailure(&DalApiTable::QVTR_DAL_GetRingAvailableSamples, status);
            ConsolePrintLine(kTaskIndent, "Get continuous acquisition failed with error: %d: %s", status,
                             ErrorText(status).c_str());
            console_.PrintPrompt();
            return;
        }
    }
    if (!ClaimCaqStop()) return;
    // The library's stop and the file's sync and rename take their time (seconds after a large
    // recording): the console prints meanwhile. The event's lines and the prompt after them come
    // out as one block, with no other output between them.
    const CaqStopOutcome outcome = EndCaq(false);
    ConsoleOutputBlock block;
    switch (end) {
        case CaqEnd::kTimeUp:
            ConsolePrint("\n");
            ConsolePrintLine(kTaskIndent, "Time duration of %d seconds for continuous acquisition expired...",
                             caqDurationSeconds_);
            ConsolePrintLine(kTaskIndent, "Continuous acquisition will be automatically stopped now.");
            break;
        case CaqEnd::kLibraryStopped:
            if (outcome.lostLinkStatus == 0)
                ConsolePrintLine(kTaskIndent, "Continuous acquisition is not running or was automatically stopped");
            break;
        case CaqEnd::kFileFailed: break;
    }
    ReportCaqStop(outcome, kTaskIndent);
    console_.PrintPrompt();
}

bool CommandInterpreter_dal::ClaimCaqStop() {
    int expected = kCaqRunning;
    return caqState_.compare_exchange_strong(expected, kCaqStopping);
}

void CommandInterpreter_dal::SetCaqState(int state) {
    // Under the lock of the wait, so that a waiter that has just found a stop under way is already
    // waiting when it ends.
    {
        std::lock_guard<std::mutex> guard(caqStateLock_);
        caqState_.store(state);
    }
    caqStopEnded_.notify_all();
}

int CommandInterpreter_dal::SettledCaqState() const {
    const int state = caqState_.load();
    if (state != kCaqStopping) return state;
    LogMessage(LOG_INFO, "Waiting for the continuous acquisition's stop to finish...");
    std::unique_lock<std::mutex> lock(caqStateLock_);
    caqStopEnded_.wait(lock, [this] { return caqState_.load() != kCaqStopping; });
    return caqState_.load();
}

CommandInterpreter_dal::CaqStopOutcome CommandInterpreter_dal::EndCaq(bool wait) {
    CaqStopOutcome outcome;
    // The task goes first: once it is out of its pass nothing reads the ring or writes the file,
    // and a library stop can no longer make it report a stopped acquisition.
    timer_.DisableTimer(caqTaskId_);
    if (wait) {
        LogMessage(LOG_INFO, "Waiting data acquisition task to finish...");
        timer_.WaitWhileInCallback(caqTaskId_);
    }
    outcome.stopStatus = api_->QVTR_DAL_StopContinuousAcquisition();
    LogMessage(LOG_DEBUG, "QVTR_DAL_StopContinuousAcquisition done.");
    // Not running: the library ended it by itself; the file is closed all the same.
    if (outcome.stopStatus != 0 && outcome.stopStatus != QVTR_API_ERR_CAQ_NOT_RUNNING) {
        LogDalFailure(&DalApiTable::QVTR_DAL_StopContinuousAcquisition, outcome.stopStatus);
        return outcome;
    }
    outcome.stopped = true;
    timer_.Stop(wait);
    // The library ends an acquisition by itself when it loses its link to the board.
    if (outcome.stopStatus == QVTR_API_ERR_CAQ_NOT_RUNNING) outcome.lostLinkStatus = LostLinkStatus();

    // After a failed write the samples of the passes written whole are kept: they are the
    // acquisition up to the failure, as a stop at that moment would have saved it. With none
    // the name keeps what stood there, and a recording that received no samples is no file.
    outcome.samples = caqSavedSamples_;
    if (caqFile_ == nullptr) return outcome;
    outcome.writeFailed = caqFile_->Failed();
    if (!outcome.writeFailed && outcome.samples == 0) {
        caqFile_.reset();
    } else if (!outcome.writeFailed) {
        // Every pass ended on a checkpoint, so nothing is left to write: a failure here is the
        // storage's at the sync or the close, and the file is then kept under its temporary name.
        outcome.saved = caqFile_->Save();
    } else {
        // Also without a whole pass: a file written in place is cut to the whole samples it took.
        outcome.kept = caqFile_->SaveWholeRecords();
    }
    return outcome;
}

int32_t CommandInterpreter_dal::LostLinkStatus() const {
    bool hostConnected = false;
    const char* host = nullptr;
    if (api_->QVTR_DAL_HostGetConnectionStatus(&hostConnected, &host) == 0 && !hostConnected)
        return QVTR_API_ERR_NO_HOST;
    bool deviceConnected = false;
    bool online = false;
    int32_t id = -1;
    if (api_->QVTR_DAL_DeviceGetConnectionStatus(&deviceConnected, &id, &online) == 0 && (!deviceConnected || !online))
        return QVTR_API_ERR_NO_DEVICE;
    return 0;
}

CommandLineResult CommandInterpreter_dal::ReportCaqStop(const CaqStopOutcome& outcome, int indentLevel) {
    if (!outcome.stopped) {
        ConsolePrintLine(indentLevel, "Stop continuous acquisition failed with error: %d: %s", outcome.stopStatus,
                         ErrorText(outcome.stopStatus).c_str());
        SetCaqState(kCaqRunning);
        timer_.EnableTimer(caqTaskId_);
        return CLI_RESULT_FAILED;
    }
    // A recording that the link ended did not stop well: only its file is told after the loss.
    if (outcome.lostLinkStatus != 0) {
        ConsolePrintLine(indentLevel, "Continuous acquisition ended on a lost link with error: %d: %s",
                         outcome.lostLinkStatus, ErrorText(outcome.lostLinkStatus).c_str());
    } else {
        ConsolePrintLine(indentLevel, "Continuous acquisition successfully stopped for device id: %d",
                         caqDeviceId_.load());
    }
    CommandLineResult result = CLI_RESULT_DONE;
    if (caqFile_ == nullptr && !outcome.writeFailed) {
        ConsolePrintLine(indentLevel, "Continuous acquisition received no samples: file '%s' was not written",
                         caqFileName_.c_str());
    } else if (outcome.saved) {
        PrintSavedFile(*caqFile_, "Continuous acquisition samples saved in file", indentLevel);
    } else {
        result = CLI_RESULT_FAILED;
        if (caqFile_ != nullptr) {
            PrintWriteFailure(*caqFile_, indentLevel);
        } else {
            ConsolePrintError("Unable to write file '%s'", caqFileName_.c_str());
        }
        // A file written in place said how many samples it holds.
        if (outcome.kept && !caqFile_->ReplacedEarlierContent())
            ConsolePrintLine(
                indentLevel,
                "Continuous acquisition kept the %llu whole samples written before the failure in file: %s",
                static_cast<unsigned long long>(outcome.samples), caqFile_->SavedName().c_str());
    }
    caqFile_.reset();
    console_.SetPromptSuffix("");
    caqDeviceId_.store(-1);
    caqStartMs_.store(0);
    SetCaqState(kCaqIdle);
    return result;
}

CommandLineResult CommandInterpreter_dal::FinishCaqStop(bool wait, int indentLevel) {
    const CaqStopOutcome outcome = EndCaq(wait);
    return ReportCaqStop(outcome, indentLevel);
}

CommandLineResult CommandInterpreter_dal::HandleStopCaq() {
    IndentScope indent(*this);
    // A stop under way may give the recording back (the library refused it): asked after it.
    SettledCaqState();
    if (!ClaimCaqStop()) {
        PrintLine("Continuous acquisition is already stopped.");
        return CLI_RESULT_DONE;
    }
    return FinishCaqStop(true, GetIndentLevel());
}

void CommandInterpreter_dal::PrintCaqStatus(int indentLevel) const {
    if (SettledCaqState() != kCaqRunning) {
        ConsolePrintLine(indentLevel, "Continuous acquisition is not running.");
        return;
    }
    const uint64_t seconds = (vrl::platform::SteadyMilliseconds() - caqStartMs_.load()) / 1000;
    const int hours = static_cast<int>((seconds / 3600) % 24);
    const int minutes = static_cast<int>((seconds / 60) % 60);
    const int secs = static_cast<int>(seconds % 60);
    const int32_t id = caqDeviceId_.load();
    if (hours > 0)
        ConsolePrintLine(indentLevel,
                         "Continuous acquisition is running on device id: %d (for %d hours, %d minutes, %d seconds)",
                         id, hours, minutes, secs);
    else if (minutes > 0)
        ConsolePrintLine(indentLevel, "Continuous acquisition is running on device id: %d (for %d minutes, %d seconds)",
                         id, minutes, secs);
    else
        ConsolePrintLine(indentLevel, "Continuous acquisition is running on device id: %d (for %d seconds)", id, secs);
}

CommandLineResult CommandInterpreter_dal::HandleStatusCaq() {
    IndentScope indent(*this);
    PrintCaqStatus(GetIndentLevel());
    return CLI_RESULT_DONE;
}

CommandLineResult CommandInterpreter_dal::HandleStatus() {
    IndentScope indent(*this);
    PrintLine("System status:");
    IndentScope deeper(*this);
    PrintConnectionStatus();
    PrintCaqStatus(GetIndentLevel());
    return CLI_RESULT_DONE;
}

}  // namespace qvtr
