// The console's command line: the input is what the program reads on its standard input, split
// into lines and length-checked by the console front end, then tokenised and validated by the
// interpreter over the program's own command table, with handlers that only read the arguments
// back (the real handlers would reach the library, files and other programs). Numbers and
// sample counts of every argument go through the program's readers.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_interpreter.h"
#include "cli/command_line_interface.h"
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
    qvtr::CommandLineInterface console;
    console.SetLineCallback(
        [&](const std::string& line) { return interpreter.ExecuteLine(line) == qvtr::CLI_RESULT_QUIT ? 1 : 0; });
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    console.Run(input);
    return 0;
}
