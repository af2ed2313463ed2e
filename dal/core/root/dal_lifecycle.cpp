#include "dal/core/root/dal_lifecycle.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <stdexcept>
#include <string>

#include "dal/core/log/log.h"
#include "dal/core/root/device_access.h"
#include "dal/core/status/api_error_code.h"
#include "dal/core/status/api_error_messages.h"
#include "platform/console.h"
#include "platform/debug_output.h"
#include "platform/never_destroyed.h"
#include "platform/threads.h"

namespace qvtr {
namespace {

void ReportBuildFailure(const std::string& text) {
    std::string line = text + "\n";
    vrl::platform::WriteStandardError(line);
    vrl::platform::WriteDebugOutput(line);
}

}  // namespace

std::unique_ptr<DeviceAccess> MakeDeviceAccess() { return std::make_unique<DeviceAccess>(); }

DalLifecycle::DalLifecycle(RootFactory makeRoot) : makeRoot_(makeRoot) {}

DalLifecycle::~DalLifecycle() { Cleanup(true); }

void DalLifecycle::Init() {
    SetLogLevel(LOG_ERROR);
    LogMessage(LOG_INFO, "----------------------");
    LogMessage(LOG_INFO, "Enter QVTR DAL library");
    LogEmptyLine(LOG_INFO);
    InitApiErrorMessages();
    std::lock_guard<std::mutex> guard(creation_);
    if (created_) return;  // once per load: after a cleanup only a reload builds a new root
    try {
        root_ = makeRoot_();
        created_ = root_ != nullptr;
    } catch (const std::logic_error& e) {
        ReportBuildFailure(std::string("Exception (logic error): ") + e.what());
    } catch (const std::exception& e) {
        ReportBuildFailure(std::string("Exception: ") + e.what());
    } catch (...) {
        ReportBuildFailure("Exception: unknown");
    }
    exported_.store(root_.get());
}

int32_t DalLifecycle::Cleanup(bool wait) {
    if (vrl::platform::IsModuleThread() || InCallOnThisThread()) {
        LogMessage(LOG_ERROR, "Cleanup refused: called from within the QVTR DAL library (code: %d)",
                   API_ERR_INVALID_REQUEST);
        return API_ERR_INVALID_REQUEST;
    }
    std::lock_guard<std::mutex> guard(creation_);
    {
        std::lock_guard<std::mutex> calls(calls_);
        if (exported_.exchange(nullptr) == nullptr) return API_OK;
    }
    // No new call gets the root now. The ones under way finish first; those that wait for the
    // board or the ring are told to end their waits, or the clean-up would wait as long as they.
    root_->EndWaits();
    while (AnyCallHoldsRoot()) vrl::platform::SleepMilliseconds(1);
    LogMessage(LOG_INFO, "Cleaning up the QVTR DAL library");
    root_->StopAllWorkers(wait);
    root_.reset();
    LogMessage(LOG_INFO, "Cleanup of QVTR DAL library is done");
    return API_OK;
}

void DalLifecycle::Detach() {
    // On a library thread (the process ends from a callback) there is nothing to wait for.
    if (!vrl::platform::IsModuleThread()) Cleanup(true);
    LogMessage(LOG_INFO, "Exit QVTR DAL library");
    LogMessage(LOG_INFO, "---------------------");
    LogEmptyLine(LOG_INFO);
}

DeviceAccess* DalLifecycle::EnterCall() {
    std::lock_guard<std::mutex> guard(calls_);
    DeviceAccess* root = exported_.load();
    callers_.push_back(Caller{std::this_thread::get_id(), root != nullptr});
    return root;
}

void DalLifecycle::LeaveCall() {
    std::lock_guard<std::mutex> guard(calls_);
    // The innermost call of this thread ends first.
    auto it = std::find_if(callers_.rbegin(), callers_.rend(),
                           [](const Caller& c) { return c.thread == std::this_thread::get_id(); });
    if (it != callers_.rend()) callers_.erase(std::next(it).base());
    if (callers_.empty()) std::vector<Caller>().swap(callers_);  // nothing left after an unload
}

bool DalLifecycle::InCallOnThisThread() {
    std::lock_guard<std::mutex> guard(calls_);
    return std::any_of(callers_.begin(), callers_.end(),
                       [](const Caller& c) { return c.holdsRoot && c.thread == std::this_thread::get_id(); });
}

bool DalLifecycle::AnyCallHoldsRoot() {
    std::lock_guard<std::mutex> guard(calls_);
    return std::any_of(callers_.begin(), callers_.end(), [](const Caller& c) { return c.holdsRoot; });
}

DalLifecycle& TheDalLifecycle() {
    static vrl::platform::NeverDestroyed<DalLifecycle> lifecycle;
    return lifecycle.Get();
}

void DalInit() { TheDalLifecycle().Init(); }
int32_t DalCleanup(bool wait) { return TheDalLifecycle().Cleanup(wait); }
void DalDetach() { TheDalLifecycle().Detach(); }

}  // namespace qvtr
