// The console program's interpreter: the command table over the library's C interface.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/app_settings.h"
#include "cli/command_interpreter.h"
#include "cli/command_line_interface.h"
#include "cli/dal_api_table.h"
#include "cli/sample_file_writer.h"
#include "dal/core/catalog/device_manager.h"
#include "dal/core/timer/timer.h"

namespace qvtr {

class OutputFile;

// Where the program finds its documents and makes its work folder.
struct ConsoleFolderSettings {
    std::string installFolder;   // its doc folder holds the user guides
    std::string workFolderBase;  // empty: no work folder, the current folder stays
};

// The folders of the process environment and the install folder fixed at build time.
ConsoleFolderSettings ConsoleFoldersFromEnvironment();

class CommandInterpreter_dal : public CommandInterpreter {
public:
    // Samples one pass of the acquisition task reads at most, and the read buffer that holds them
    // at up to 3 bytes each.
    static constexpr int32_t kCaqReadSamples = 524288;
    static constexpr size_t kReadBufferBytes = 1572864;
    static constexpr uint32_t kCaqTaskPeriodMs = 50;

    // Makes the work folder and enters it (ConsoleFoldersFromEnvironment for the first form).
    explicit CommandInterpreter_dal(CommandLineInterface& console);
    CommandInterpreter_dal(CommandLineInterface& console, ConsoleFolderSettings folders);
    // Ends the acquisition task's thread before anything it uses goes.
    ~CommandInterpreter_dal() override;

    // Every library call goes through this table, handed over once the library is accepted;
    // until then it is null.
    void SetDalInterface(const DalApiTable* api) { api_ = api; }
    const DalApiTable* GetDalInterface() const { return api_; }

    // The prompt (its suffix marks a running continuous acquisition).
    CommandLineInterface& GetConsole() { return console_; }

    // The program's own catalogue, kept on the library's active part: it gives the sample width,
    // resolution and encoding when samples are sized and written.
    DeviceManager& Catalogue() { return catalogue_; }

    const AppSettings& GetAppSettings() const { return settings_; }

    // Sets the console's and the library's log level and stores its name as "loglevel"; the
    // library's status (0 when it took the level).
    int32_t ApplyLogLevel(int level);

    // How long the benchmark waits for its samples before it fails (30 s unless set).
    void SetBenchmarkDeadline(uint32_t milliseconds) { benchmarkDeadlineMs_ = milliseconds; }

    // The memory a single shot's buffer may take at most: the machine's available memory unless a
    // test gives another answer; nullopt (not known) refuses nothing.
    using MemoryProbe = std::function<std::optional<uint64_t>()>;
    void SetAvailableMemoryProbe(MemoryProbe probe) { availableMemory_ = std::move(probe); }

    // Answers with the state after a stop under way (the task's own stop saves the file meanwhile,
    // seconds after a large recording), so that no command acts on a recording that is ending.
    bool IsContinuousAcquisitionRunning() const { return SettledCaqState() != kCaqIdle; }
    // Before the program ends: a running continuous acquisition is stopped as `stop caq` stops it
    // (library stop, task and thread waited for, file closed, lines printed).
    void StopContinuousAcquisitionForExit();
    // The program ends by a signal, from the thread that takes it: a running recording's task
    // stops at once and the library's acquisition is stopped. Nothing is waited for (the task may
    // be inside a library call) and nothing is printed; the file is the end's, which cuts it to
    // its whole records.
    void StopContinuousAcquisitionForSignal();

    // An unexpected library failure, named by the table entry that was called:
    // ReportDalFailure(&DalApiTable::QVTR_DAL_HostConnect, status). It logs the debug-level line
    // "<export> failed with error: <code>: <text>" and prints the same words as an error line, so
    // the failure says why at every log level; a command that prints a failure line of its own
    // prints that line first. LogDalFailure: the debug line alone, where the command's own line
    // already gives the code and its text.
    template <typename Entry>
    void ReportDalFailure(Entry DalApiTable::*entry, int32_t status) const {
        ReportDalFailureNamed(DalExportName(entry), status);
    }
    template <typename Entry>
    void LogDalFailure(Entry DalApiTable::*entry, int32_t status) const {
        LogDalFailureNamed(DalExportName(entry), status);
    }

    // Adapts a member handler to the table's handler type: Call<&CommandInterpreter_dal::X>.
    // A plain CommandInterpreter that registers this table has no such handler. Every handler
    // needs the library: before it is accepted the command is refused.
    template <CommandLineResult (CommandInterpreter_dal::*Handler)()>
    static CommandLineResult Call(CommandInterpreter& interpreter, int32_t) {
        auto* self = dynamic_cast<CommandInterpreter_dal*>(&interpreter);
        if (self == nullptr) return CLI_RESULT_NO_HANDLER;
        if (self->api_ == nullptr) return RefuseWithoutLibrary();
        return (self->*Handler)();
    }

    // Handlers of the command table. Each raises the indentation by one while it runs and returns
    // CLI_RESULT_DONE when it ran to its end (also after printing a refusal), CLI_RESULT_FAILED
    // when a library call failed unexpectedly.
    CommandLineResult HandleVersion();
    CommandLineResult HandleDesc();
    CommandLineResult HandleConnectHost();
    CommandLineResult HandleConnectDevice();
    CommandLineResult HandleConnectHttp();
    CommandLineResult HandleDisconnectHost();
    CommandLineResult HandleDisconnectDevice();
    CommandLineResult HandleDisconnectHttp();
    CommandLineResult HandleListDevices();
    CommandLineResult HandleListAdc();
    CommandLineResult HandleListApi();
    CommandLineResult HandleStatusConn();

    CommandLineResult HandleSetdevSlot();
    CommandLineResult HandleSetdevSr();
    CommandLineResult HandleSetdevOpmode();
    CommandLineResult HandlePrintdev();
    CommandLineResult HandleSetadc();
    CommandLineResult HandlePrintadc();

    CommandLineResult HandleDoSaq();
    CommandLineResult HandleStartCaq();
    CommandLineResult HandleStopCaq();
    CommandLineResult HandleStatusCaq();
    CommandLineResult HandleStatus();

    CommandLineResult HandleComputeFft();
    CommandLineResult HandleComputeHist();
    CommandLineResult HandleComputeInlDnl();

    CommandLineResult HandleSetcli();
    CommandLineResult HandlePrintcli();
    CommandLineResult HandleListSettings();
    CommandLineResult HandleShow();
    CommandLineResult HandlePingHost();

    CommandLineResult HandleListTests();
    CommandLineResult HandleRunTest();

private:
    static CommandLineResult RefuseWithoutLibrary();

    void ReportDalFailureNamed(const char* exportName, int32_t status) const;
    void LogDalFailureNamed(const char* exportName, int32_t status) const;

    enum CaqState : int { kCaqIdle, kCaqStarting, kCaqRunning, kCaqStopping };

    // Shared checks of the connection and the board configuration: 0 or -1 after their messages.
    int CheckConnected(int32_t* deviceId);
    int CheckDeviceConfiguration();
    // Attached boards: their number (ids in attachedIds_), or -1 after the failure line.
    int RefreshAttachedDevices();
    // The host the library reports, with " (localhost)" after "127.0.0.1".
    static std::string FormatHostAddress(const char* host);
    // The library's text for a status.
    std::string ErrorText(int32_t status) const;

    // Continuous acquisition. Only the caller that moves the state from running to stopping
    // finishes a stop, so the file is closed and the state reset once.
    static void OnAcquisitionTimer(uint32_t id, void* user);
    void PollCaq();
    bool ClaimCaqStop();
    // Every store of the state goes through here (the claims are exchanges), so that a command
    // waiting for a stop wakes when it ends.
    void SetCaqState(int state);
    // The state once no stop is under way: waits while one is (never call it from the stopping
    // thread, which would wait for itself).
    int SettledCaqState() const;
    // With wait (console thread): the task is disabled and waited for before the library stops,
    // and the timer thread is joined. Without (the task itself): nothing is waited for.
    CommandLineResult FinishCaqStop(bool wait, int indentLevel);
    // What ended a recording that the task stops.
    enum class CaqEnd { kTimeUp, kLibraryStopped, kFileFailed };
    struct CaqStopOutcome {
        int32_t stopStatus = 0;      // the library's stop
        bool stopped = false;        // the library's acquisition is over (else it goes on)
        int32_t lostLinkStatus = 0;  // not 0: the library had ended it on a lost link
        uint64_t samples = 0;        // of the passes that reached the file whole
        bool writeFailed = false;
        bool saved = false;  // the file is whole on its storage
        bool kept = false;   // after a failed write, the passes before it were saved
    };
    // FinishCaqStop's two halves: the library's stop and the file's save, which print nothing,
    // and their lines, after which the state is idle again (or running, when the stop failed).
    CaqStopOutcome EndCaq(bool wait);
    CommandLineResult ReportCaqStop(const CaqStopOutcome& outcome, int indentLevel);
    // QVTR_API_ERR_NO_HOST or QVTR_API_ERR_NO_DEVICE when the link is gone, else 0.
    int32_t LostLinkStatus() const;
    void PrintCaqStatus(int indentLevel) const;
    void PrintConnectionStatus();
    bool WarnIfCodesTruncated(SampleFileFormat format, const DeviceAttr& attr, int indentLevel) const;
    // The sample rate the library's analyses take now, in ksps (0 when it is not known), and
    // whether the board is in generic-SPI mode, where its rates are a few ksps.
    struct AnalysisRate {
        double ksps = 0;
        bool genericSpi = false;
    };
    AnalysisRate RateInForce() const;

    // The built-in tests: 0 from the handler is a pass, anything else a failure.
    struct TestEntry {
        const char* name;
        int (CommandInterpreter_dal::*handler)();
        const char* description;
    };
    static const TestEntry kTestTable[];
    void PrintTestList();

    // Settings, folders and tests.
    void InitWorkFolder(const std::string& base);
    int SetAppSetting(const std::string& name, const std::string& value);
    void PrintAllSettings(int indentLevel) const;
    int RunBenchmark();

    CommandLineInterface& console_;
    const DalApiTable* api_ = nullptr;
    DeviceManager catalogue_;  // selects the default part
    AppSettings settings_;
    ConsoleFolderSettings folders_;
    std::vector<int32_t> attachedIds_;

    // A running test keeps its connection: disconnections and acquisitions are refused.
    std::atomic<bool> testRunning_{false};
    int32_t testDeviceId_ = -1;
    uint32_t benchmarkDeadlineMs_ = 30000;
    MemoryProbe availableMemory_;

    // Continuous-acquisition state. The task reads the plain fields only while the state is
    // running; they are set before the state becomes running and reset after it has left it.
    std::atomic<int> caqState_{kCaqIdle};
    mutable std::mutex caqStateLock_;  // only for the wait below
    mutable std::condition_variable caqStopEnded_;
    // Held by the task for a pass's write and its checkpoint, so that the end of the program by a
    // signal finds the file with its last pass marked whole, never written but not yet marked.
    std::mutex caqPassWriteLock_;
    std::atomic<bool> caqEndingBySignal_{false};  // set before the end takes the lock above
    std::atomic<int32_t> caqDeviceId_{-1};
    std::atomic<uint64_t> caqStartMs_{0};  // steady clock
    int32_t caqDurationSeconds_ = 5;
    SampleFileFormat caqFormat_ = SampleFileFormat::kCsv;
    std::string caqFileName_;
    std::unique_ptr<OutputFile> caqFile_;
    uint64_t caqSavedSamples_ = 0;  // samples of the passes that reached the file whole
    std::vector<uint8_t> readBuffer_;

    // Declared last: destroyed (and its thread joined) before the state its task uses.
    Timer timer_;
    uint32_t caqTaskId_ = 0;
};

}  // namespace qvtr
