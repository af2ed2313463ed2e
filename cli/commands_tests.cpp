// The built-in tests and the one they hold: a benchmark of how fast continuous data arrives.
#include <algorithm>
#include <cstring>
#include <string>

#include "cli/command_interpreter_dal.h"
#include "cli/console_output.h"
#include "dal/core/log/log.h"
#include "dal/core/qvtr_dal.h"
#include "platform/clock.h"
#include "platform/threads.h"

namespace qvtr {
namespace {

// Pause after a read that returned no samples, so the polling loop does not spin.
constexpr uint32_t kEmptyReadSleepMs = 10;
// Sample goal used when the sample rate cannot be read or comes out zero or negative.
constexpr int64_t kDefaultBenchmarkSamples = 500000;

// Progress of the benchmark, at debug level: each step framed by a rule and its export's name.
class BenchmarkStep {
public:
    explicit BenchmarkStep(const char* exportName) : exportName_(exportName) {
        LogMessage(LOG_DEBUG, "%s", std::string(79, '=').c_str());
        LogMessage(LOG_DEBUG, "%s call:", exportName_);
    }
    // Being tied to scope, the closing line is logged on every exit from the block, early returns
    // included.
    ~BenchmarkStep() { LogMessage(LOG_DEBUG, "%s done.", exportName_); }
    BenchmarkStep(const BenchmarkStep&) = delete;
    BenchmarkStep& operator=(const BenchmarkStep&) = delete;

private:
    const char* exportName_;
};

}  // namespace

// Each entry pairs the name typed after 'run test' with a member function that returns 0 for a
// pass, plus a description for the listing.
const CommandInterpreter_dal::TestEntry CommandInterpreter_dal::kTestTable[] = {
    {"benchmark", &CommandInterpreter_dal::RunBenchmark,
     "Benchmark test to evaluate the connectivity speed performance"},
};

void CommandInterpreter_dal::PrintTestList() {
    PrintLine("The following tests are available:");
    {
        IndentScope deeper(*this);
        for (const TestEntry& test : kTestTable) PrintLine("%s: %s", test.name, test.description);
    }
    PrintLine("To run a test use the following command: 'run test <testname>'");
    ConsolePrint("\n");
}

CommandLineResult CommandInterpreter_dal::HandleListTests() {
    IndentScope indent(*this);
    PrintTestList();
    return CLI_RESULT_DONE;
}

CommandLineResult CommandInterpreter_dal::HandleRunTest() {
    IndentScope indent(*this);
    const std::string name = GetPositional(0);
    if (name.empty()) {
        PrintLine("No test name was specified.");
        return CLI_RESULT_DONE;
    }
    const TestEntry* test = nullptr;
    // The loop keeps the last matching entry, so with a duplicate name the later one would run.
    for (const TestEntry& entry : kTestTable)
        if (name == entry.name) test = &entry;
    if (test == nullptr) {
        PrintLine("No such test '%s'.", name.c_str());
        PrintTestList();
        return CLI_RESULT_DONE;
    }
    if (test->handler == nullptr) {
        PrintLine("No handler defined for test '%s'.", name.c_str());
        return CLI_RESULT_DONE;
    }
    int32_t deviceId = -1;
    // A test needs a connected, configured device and no continuous acquisition already running;
    // each refusal returns done, not failure.
    if (CheckConnected(&deviceId) != 0 || CheckDeviceConfiguration() != 0) return CLI_RESULT_DONE;
    if (IsContinuousAcquisitionRunning()) {
        PrintLine("Cannot run a test while continuous acquisition is running...");
        return CLI_RESULT_DONE;
    }
    // The device ID and the atomic running flag are set only around the handler call and are
    // cleared once its result is printed.
    testDeviceId_ = deviceId;
    testRunning_.store(true);
    PrintLine("Running '%s' test on Device ID %d ...", name.c_str(), deviceId);
    ConsolePrint("\n");
    // Calls the chosen member function through its pointer on this interpreter; 0 means passed.
    const int result = (this->*(test->handler))();
    ConsolePrint("\n");
    if (result == 0)
        PrintLine("Test '%s' Passed.", name.c_str());
    else
        PrintLine("Test '%s' Failed.", name.c_str());
    ConsolePrint("\n");
    testRunning_.store(false);
    testDeviceId_ = -1;
    return CLI_RESULT_DONE;
}

// Measures throughput in stages. It turns on the library's benchmark mode and runs continuous
// acquisition until about five seconds' worth of samples has been read. It then stops acquisition
// and has the library print its figures, returning 0 on success and -1 on any failure.
int CommandInterpreter_dal::RunBenchmark() {
    int64_t threshold = kDefaultBenchmarkSamples;
    {
        BenchmarkStep step(DalExportName(&DalApiTable::QVTR_DAL_GetKspsSampleRate));
        int32_t ksps = 0;
        int32_t status = api_->QVTR_DAL_GetKspsSampleRate(&ksps);
        if (status == 0) {
            // ksps is thousands of samples per second, so five seconds is ksps * 5000; for
            // example, 100 ksps gives 500000, the default.
            threshold = static_cast<int64_t>(ksps) * 5000;
        } else if (status == QVTR_API_WARN_INACCURATE) {
            int32_t sps = 0;
            if (api_->QVTR_DAL_GetSampleRate(&sps) == 0) threshold = static_cast<int64_t>(sps) * 5;
        }
        if (threshold <= 0) threshold = kDefaultBenchmarkSamples;
    }
    {
        BenchmarkStep step(DalExportName(&DalApiTable::QVTR_DAL_EnableBenchmark));
        int32_t status = api_->QVTR_DAL_EnableBenchmark(1);
        if (status != 0) {
            ReportDalFailure(&DalApiTable::QVTR_DAL_EnableBenchmark, status);
            return -1;
        }
    }
    {
        BenchmarkStep step(DalExportName(&DalApiTable::QVTR_DAL_StartContinuousAcquisition));
        LogMessage(LOG_DEBUG, "  samples count = %d, buffer bytesize = %d", kCaqReadSamples,
                   static_cast<int>(kReadBufferBytes));
        int32_t status = api_->QVTR_DAL_StartContinuousAcquisition(static_cast<uint32_t>(kCaqReadSamples));
        if (status != 0) {
            ReportDalFailure(&DalApiTable::QVTR_DAL_StartContinuousAcquisition, status);
            // Benchmark mode is turned off again on each failure that comes after it was turned
            // on.
            api_->QVTR_DAL_EnableBenchmark(0);
            return -1;
        }
    }
    bool received = true;
    {
        BenchmarkStep step(DalExportName(&DalApiTable::QVTR_DAL_GetRingAvailableSamples));
        LogMessage(LOG_DEBUG, "Acquisition threshold samples: %lld", static_cast<long long>(threshold));
        // Five seconds of samples are asked for; a run that has not had them long after has failed.
        const uint64_t deadline = vrl::platform::SteadyMilliseconds() + benchmarkDeadlineMs_;
        int64_t total = 0;
        // Each pass clears readBuffer_ and reads up to kCaqReadSamples into it. An empty read
        // sleeps and retries, while a library error or passing the deadline ends the loop as a
        // failure.
        while (total < threshold) {
            if (vrl::platform::SteadyMilliseconds() > deadline) {
                LogMessage(LOG_ERROR, "Benchmark test received %lld of %lld samples within %u ms",
                           static_cast<long long>(total), static_cast<long long>(threshold), benchmarkDeadlineMs_);
                received = false;
                break;
            }
            std::memset(readBuffer_.data(), 0, readBuffer_.size());
            int32_t read = 0;
            int32_t available = 0;
            int32_t status =
                api_->QVTR_DAL_GetRingAvailableSamples(readBuffer_.data(), kCaqReadSamples, &read, &available);
            if (status != 0) {
                ReportDalFailure(&DalApiTable::QVTR_DAL_GetRingAvailableSamples, status);
                received = false;
                break;
            }
            if (read <= 0) {
                vrl::platform::SleepMilliseconds(kEmptyReadSleepMs);
                continue;
            }
            // Each read counts at most kCaqReadSamples, the number requested, even if `read`
            // reports more.
            total += std::min(read, kCaqReadSamples);
        }
    }
    {
        // Acquisition is stopped whether or not enough samples came, so a failed read does not
        // leave it running.
        BenchmarkStep step(DalExportName(&DalApiTable::QVTR_DAL_StopContinuousAcquisition));
        int32_t status = api_->QVTR_DAL_StopContinuousAcquisition();
        if (status != 0) {
            ReportDalFailure(&DalApiTable::QVTR_DAL_StopContinuousAcquisition, status);
            api_->QVTR_DAL_EnableBenchmark(0);
            return -1;
        }
    }
    if (!received) {
        api_->QVTR_DAL_EnableBenchmark(0);
        return -1;
    }
    // This step lives to the end of the function, so its closing log line follows the results or
    // their failure.
    BenchmarkStep step(DalExportName(&DalApiTable::QVTR_DAL_ShowBenchmarkResults));
    // The results are the library's own log lines: its console output is on for them alone.
    api_->QVTR_DAL_EnableConsoleLogging(1);
    int32_t status = api_->QVTR_DAL_ShowBenchmarkResults();
    // Console logging goes off before the status is checked, so it is off again on both outcomes.
    api_->QVTR_DAL_EnableConsoleLogging(0);
    if (status != 0) {
        ReportDalFailure(&DalApiTable::QVTR_DAL_ShowBenchmarkResults, status);
        return -1;
    }
    return 0;
}

}  // namespace qvtr
