// What a command line came to: the interpreter's and every handler's result.
#pragma once

#include <cstdint>

namespace qvtr {

enum CommandLineResult : int32_t {
    CLI_RESULT_DONE = 0,
    CLI_RESULT_FAILED = 1,  // the handler reported a failure
    CLI_RESULT_NO_HANDLER = 2,
    CLI_RESULT_UNKNOWN_COMMAND = 3,
    CLI_RESULT_USAGE_ERROR = 4,  // also an empty line
    CLI_RESULT_UNKNOWN_SUBCOMMAND = 5,
    CLI_RESULT_QUIT = 6,
};

}  // namespace qvtr
