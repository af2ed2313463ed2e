// The console's command line: the program's own command table, tokenised and validated as the
// interpreter does for every line typed, with handlers that only read the arguments back (the
// real handlers would reach the library, files and other programs). Numbers and sample counts
// of every argument go through the program's readers.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "cli/command_interpreter.h"
#include "cli/dal_command_table.h"
#include "cli/number_parse.h"
#include "cli/sample_count.h"
#include "fuzz/support/loopback_peer.h"

namespace {

qvtr::CommandLineResult ReadBack(qvtr::CommandInterpreter& interpreter, int32_t) {
    for (size_t i = 0; i < interpreter.GetParamCount(); ++i) {
        const std::string& text = interpreter.GetParam(i);
        (void)interpreter.GetParamAsInt(i);
        (void)qvtr::ParseInteger(text);
        (void)qvtr::ParseDecimal(text);
        (void)qvtr::ParseSampleCount(text);
    }
    for (size_t i = 0; i < interpreter.GetPositionalCount(); ++i) (void)interpreter.GetPositional(i);
    return qvtr::CommandLineResult{};
}

// The table with every handler replaced, sub-command tables included.
class StubTable {
public:
    StubTable() { root_ = Copy(qvtr::kDalCommandTable, qvtr::kDalCommandCount); }
    const qvtr::CommandDescriptor* Root() const { return root_; }

private:
    const qvtr::CommandDescriptor* Copy(const qvtr::CommandDescriptor* table, int32_t count) {
        std::vector<qvtr::CommandDescriptor>& copy = tables_.emplace_back(table, table + count);
        for (qvtr::CommandDescriptor& command : copy) {
            if (command.handler != nullptr) command.handler = &ReadBack;
            for (qvtr::ParamDescriptor& param : command.params) {
                if (param.subcommands != nullptr) param.subcommands = Copy(param.subcommands, param.subcommandCount);
            }
        }
        return copy.data();
    }

    std::deque<std::vector<qvtr::CommandDescriptor>> tables_;
    const qvtr::CommandDescriptor* root_ = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (vrl::fuzz::SilenceLogs(), true);
    (void)quiet;
    static const StubTable table;
    qvtr::CommandInterpreter interpreter;
    interpreter.RegisterCommandTable(table.Root(), qvtr::kDalCommandCount);
    // The console hands over one line at a time.
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        interpreter.ExecuteLine(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return 0;
}
