#include "cli/command_interpreter_dal.h"

#include "cli/dal_command_table.h"
#include "cli/dal_failure_report.h"

namespace qvtr {

CommandInterpreter_dal::CommandInterpreter_dal(CommandLineInterface& console) : console_(console) {
    RegisterCommandTable(kDalCommandTable, kDalCommandCount);
}

CommandInterpreter_dal::~CommandInterpreter_dal() = default;

void CommandInterpreter_dal::ReportDalFailure(const char* exportName, int32_t status) const {
    LogDalFailure(api_, exportName, status);
}

void CommandInterpreter_dal::PrintDalFailure(const char* exportName, int32_t status) const {
    qvtr::PrintDalFailure(api_, exportName, status);
}

}  // namespace qvtr
