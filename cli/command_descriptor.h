// The static records a command table is made of.
#pragma once

#include <cstdint>
#include <string_view>

#include "cli/command_line_result.h"

namespace qvtr {

class CommandInterpreter;

enum ParamKind : int32_t {
    PARAM_END = 0,       // ends a command's slot list
    PARAM_REQUIRED = 1,  // required argument
    PARAM_OPTIONAL = 2,  // optional argument
    PARAM_FLAG = 3,
    PARAM_OPTION = 4,           // option with a value
    PARAM_REQUIRED_OPTION = 5,  // required option with a value
};

struct CommandDescriptor;

// The second argument is always 0.
using CommandHandler = CommandLineResult (*)(CommandInterpreter& interpreter, int32_t unused);

// A check of its own for a slot whose tokens a pattern can not describe well.
using ParamCheck = bool (*)(std::string_view token);

struct ParamDescriptor {
    const char* option = nullptr;        // "-csv"; none for an argument
    const char* argumentName = nullptr;  // none for a flag
    ParamKind kind = PARAM_END;
    const char* help = nullptr;
    const char* pattern = nullptr;                   // ECMAScript, matched by the whole token; none = no check
    const char* errorFormat = nullptr;               // one "%s" for the token; none = the default text
    const CommandDescriptor* subcommands = nullptr;  // only in a command's first slot
    int32_t subcommandCount = 0;
    ParamCheck check = nullptr;  // used in place of the pattern when set
};

inline constexpr int kCommandParamSlots = 10;

struct CommandDescriptor {
    const char* name = nullptr;
    CommandHandler handler = nullptr;  // none: the command only dispatches, or is not served
    const char* description = nullptr;
    ParamDescriptor params[kCommandParamSlots] = {};  // the first PARAM_END slot ends the list
};

}  // namespace qvtr
