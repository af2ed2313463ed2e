/*
 * Parses and runs console command lines against registered static command tables. ExecuteLine
 * tokenizes a line, looks up the command name, validates the arguments with ValidateParams (which
 * descends into sub-command tables) and CheckCounts, then calls the handler or dispatches to a
 * sub-command. The per-line state (tokens, positional arguments, flags, option values, slot
 * counts) is cleared by each Tokenize. Handlers read it through GetParam, GetPositional, HasFlag
 * and GetOptionValue, so the references these return hold only until the next line. Help output
 * walks the same tables and indents each nesting level further.
 */
#include "cli/command_interpreter.h"

#include <cstdarg>
#include <cstdio>
#include <exception>

#include "cli/console_output.h"
#include "cli/number_parse.h"

namespace qvtr {
namespace {

// The getters return a reference to this when a value is absent, so the reference always refers to
// a live string.
const std::string kEmpty;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "-x..." or "--x...": a negative number is an argument, not an option.
bool IsOptionToken(const std::string& token) {
    // "-5" and "-" are arguments, "-v" is an option; "--" needs a letter after it, so "--" alone
    // and "--5" are arguments.
    if (token.size() >= 2 && token[0] == '-' && IsLetter(token[1])) return true;
    return token.size() >= 3 && token[0] == '-' && token[1] == '-' && IsLetter(token[2]);
}

bool HasSubcommands(const CommandDescriptor& command) {
    // Only the first slot can carry sub-commands.
    return command.params[0].kind != PARAM_END && command.params[0].subcommands != nullptr;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The first vsnprintf call only measures. It uses a copy because it consumes the argument list,
// which the second call needs again. One extra byte holds the terminator and is trimmed
// afterwards. A negative or zero length gives an empty string.
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return text;
}

std::string SlotUsage(const ParamDescriptor& slot) {
    std::string usage;
    switch (slot.kind) {
        case PARAM_REQUIRED:
        case PARAM_OPTIONAL: usage = Format("<%s>", slot.argumentName ? slot.argumentName : ""); break;
        case PARAM_FLAG: usage = slot.option ? slot.option : ""; break;
        default:
            usage = slot.argumentName ? Format("%s <%s>", slot.option, slot.argumentName)
                                      : std::string(slot.option ? slot.option : "");
            break;
    }
    bool bracketed = slot.kind == PARAM_OPTIONAL || slot.kind == PARAM_FLAG || slot.kind == PARAM_OPTION;
    return bracketed ? "[" + usage + "]" : usage;
}

std::string SlotLine(const ParamDescriptor& slot) {
    const char* help = slot.help ? slot.help : "<No command description available>";
    const char* option = slot.option ? slot.option : "";
    switch (slot.kind) {
        case PARAM_REQUIRED:
        case PARAM_OPTIONAL: return Format("<%s> - %s", slot.argumentName ? slot.argumentName : "", help);
        case PARAM_FLAG: return Format("%s - %s", option, help);
        default:
            return slot.argumentName ? Format("%s <%s> - %s", option, slot.argumentName, help)
                                     : Format("%s - %s", option, help);
    }
}

}  // namespace

// A later table hides any earlier entry with the same name, so FindCommand, which skips hidden
// entries, finds the newest one. Names that repeat within one table are not hidden against each
// other; the first wins there. A null table or a count of zero or less is ignored.
void CommandInterpreter::RegisterCommandTable(const CommandDescriptor* table, int32_t count) {
    if (table == nullptr || count <= 0) return;
    for (TableRef& earlier : tables_) {
        for (int32_t i = 0; i < earlier.count; ++i) {
            const char* name = earlier.table[i].name;
            if (name == nullptr || earlier.hidden[static_cast<size_t>(i)]) continue;
            for (int32_t k = 0; k < count; ++k) {
                if (table[k].name != nullptr && std::string_view(table[k].name) == name) {
                    earlier.hidden[static_cast<size_t>(i)] = true;
                    break;
                }
            }
        }
    }
    tables_.push_back({table, count, std::vector<bool>(static_cast<size_t>(count), false)});
}

const CommandDescriptor* CommandInterpreter::FindCommand(std::string_view name) const {
    for (const TableRef& ref : tables_) {
        for (int32_t i = 0; i < ref.count; ++i) {
            const CommandDescriptor& command = ref.table[i];
            // Entries with no name or an empty name can not be called.
            if (ref.hidden[static_cast<size_t>(i)] || command.name == nullptr || *command.name == '\0') continue;
            if (name == command.name) return &command;
        }
    }
    return nullptr;
}

void CommandInterpreter::ClearLineState() {
    line_.clear();
    commandName_.clear();
    tokens_.clear();
    arguments_.clear();
    workList_.clear();
    subcommandTokens_.clear();
    positional_.clear();
    flags_.clear();
    options_.clear();
    current_ = nullptr;
    subcommandDepth_ = -1;
    for (int& count : kindCounts_) count = 0;
}

CommandLineResult CommandInterpreter::Tokenize(std::string_view line) {
    ClearLineState();
    // An empty line and a line of separators only both give a usage error.
    if (line.empty()) return CLI_RESULT_USAGE_ERROR;
    line_.assign(line);
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSeparator(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !IsSeparator(line[i])) ++i;
        if (i > start) tokens_.emplace_back(line.substr(start, i - start));
    }
    if (tokens_.empty()) return CLI_RESULT_USAGE_ERROR;
    commandName_ = tokens_.front();
    // Only the first token is looked up; arguments_ keeps every later token, including sub-command
    // names and option values.
    current_ = FindCommand(commandName_);
    if (current_ == nullptr) {
        ConsolePrintError("Unknown command");
        PrintTopics();
        ConsolePrint("\n");
        return CLI_RESULT_UNKNOWN_COMMAND;
    }
    arguments_.assign(tokens_.begin() + 1, tokens_.end());
    return CLI_RESULT_DONE;
}

bool CommandInterpreter::CheckToken(const ParamDescriptor& param, const std::string& token) {
    bool valid = true;
    // A check function replaces the pattern; a slot with neither accepts any token.
    if (param.check != nullptr) {
        valid = param.check(token);
    } else if (param.pattern != nullptr) {
        valid = patterns_.Matches(param.pattern, token);
    }
    if (!valid) {
        // The format comes from the static table; the token only ever fills its "%s".
        if (param.errorFormat != nullptr) {
            std::string message = Format(param.errorFormat, token.c_str());
            ConsolePrintError("%s", message.c_str());
        } else {
            ConsolePrintError("The parameter '%s' is not valid", token.c_str());
        }
    }
    return valid;
}

bool CommandInterpreter::InWorkList(const ParamDescriptor* param) const {
    for (const ParsedParam& parsed : workList_)
        if (parsed.param == param) return true;
    return false;
}

// Called first with depth 0 for the top command. It adds this command's slot counts to kindCounts_
// and recurses into a matching sub-command with depth + 1, so the sub-command's slots read the
// tokens after its name. Valued options count twice, once for the option and once for its value,
// which CheckCounts relies on. Example: "cfg set -x 3" matches "set" at depth 0, then handles "-x
// 3" against set's slots.
bool CommandInterpreter::ValidateParams(const CommandDescriptor& command, size_t depth) {
    for (const ParamDescriptor& slot : command.params) {
        if (slot.kind == PARAM_END) break;
        if (slot.kind < PARAM_END || slot.kind > PARAM_REQUIRED_OPTION) continue;
        kindCounts_[slot.kind] += (slot.kind == PARAM_OPTION || slot.kind == PARAM_REQUIRED_OPTION) ? 2 : 1;
    }

    if (HasSubcommands(command)) {
        const ParamDescriptor& slot = command.params[0];
        // A sub-command is given only when the token at this depth exists and is not an option.
        bool present = depth < arguments_.size() && !IsOptionToken(arguments_[depth]);
        if (slot.kind == PARAM_REQUIRED && !present) {
            ConsolePrintError("Required argument '%s' is missing from command line", slot.argumentName);
            return false;
        }
        if (present) {
            const std::string& token = arguments_[depth];
            if (!CheckToken(slot, token)) return false;
            for (int32_t i = 0; i < slot.subcommandCount; ++i) {
                const CommandDescriptor& sub = slot.subcommands[i];
                if (sub.name == nullptr || token != sub.name) continue;
                workList_.push_back({token, &slot, &sub, {}});
                subcommandTokens_.push_back(token);
                // Indices 6 and 7 lie outside the PARAM_REQUIRED to PARAM_REQUIRED_OPTION range
                // that CheckCounts reads.
                ++kindCounts_[6];
                ++kindCounts_[7];
                return ValidateParams(sub, depth + 1);
            }
            ConsolePrintError("Incorrect parameter '%s' for command: %s", token.c_str(), command.name);
            return false;
        }
        // An optional sub-command that is not given: the command's own slots follow.
    }

    // j moves only past slots that took a positional token, and only when the next slot is of an
    // argument kind. The argument slots must therefore come first in the table. A flag or option
    // slot at j rejects further positional tokens.
    size_t j = 0;  // next positional slot
    const ParamDescriptor* pending = nullptr;
    for (size_t i = depth; i < arguments_.size(); ++i) {
        const std::string& token = arguments_[i];
        if (IsOptionToken(token)) {
            // An option while a required argument is still due, or while a valued option waits for
            // its value, ends the scan. The checks after the loop then report the missing argument
            // or value.
            if (command.params[j].kind == PARAM_REQUIRED || pending != nullptr) break;
            const ParamDescriptor* match = nullptr;
            for (const ParamDescriptor& slot : command.params) {
                if (slot.kind == PARAM_END) break;
                if (slot.option != nullptr && token == slot.option) {
                    match = &slot;
                    break;
                }
            }
            if (match == nullptr) {
                ConsolePrintError("Unknown option '%s' used in command line", token.c_str());
                return false;
            }
            // The option is matched by its exact text, and a second use is found in the work list.
            if (InWorkList(match)) {
                ConsolePrintError("Option '%s' is used multiple times in command line", token.c_str());
                return false;
            }
            if (match->kind == PARAM_OPTION || match->kind == PARAM_REQUIRED_OPTION) {
                // The value comes from the next token, which must not itself look like an option.
                pending = match;
            } else {
                workList_.push_back({token, match, nullptr, {}});
                if (match->kind == PARAM_FLAG) flags_.push_back(token);
            }
            continue;
        }
        if (pending != nullptr) {
            const ParamDescriptor& option = *pending;
            pending = nullptr;
            workList_.push_back({option.option, &option, nullptr, token});
            // The value is recorded before it is checked; on failure the whole line fails.
            options_[option.option] = token;
            if (!CheckToken(option, token)) return false;
            continue;
        }
        const ParamDescriptor& slot = command.params[j];
        if (slot.kind != PARAM_REQUIRED && slot.kind != PARAM_OPTIONAL) {
            ConsolePrintError("Too many arguments: '%s' is not required in command line", token.c_str());
            return false;
        }
        positional_.push_back(token);
        if (!CheckToken(slot, token)) return false;
        // j stops at the last slot, so params[j] stays inside the array.
        if (j + 1 < kCommandParamSlots) ++j;
    }

    // Because slots fill in order, a required slot still at j means its argument never came.
    if (command.params[j].kind == PARAM_REQUIRED) {
        ConsolePrintError("Required argument '%s' is missing from command line", command.params[j].argumentName);
        return false;
    }
    if (pending != nullptr) {
        ConsolePrintError("Option '%s' requires an argument that is missing from command line", pending->option);
        return false;
    }
    for (const ParamDescriptor& slot : command.params) {
        if (slot.kind == PARAM_END) break;
        if (slot.kind == PARAM_REQUIRED_OPTION && options_.find(slot.option) == options_.end()) {
            ConsolePrintError("Required option '%s' is missing from command line", slot.option);
            return false;
        }
    }
    return true;
}

// Compares token counts with slot counts. Example: one required, one optional, one flag and one
// valued option give counts 1, 1, 1 and 2. The tokens "a -v -o x" make total 4 (at most 5), one
// argument (1 to 2) and two options (at most 1 + 2/2 = 2), so the line passes.
bool CommandInterpreter::CheckCounts() {
    const size_t total = arguments_.size();
    const size_t args = subcommandTokens_.size() + positional_.size();
    const size_t opts = flags_.size() + options_.size();
    const size_t required = static_cast<size_t>(kindCounts_[PARAM_REQUIRED]);
    const size_t optional = static_cast<size_t>(kindCounts_[PARAM_OPTIONAL]);
    const size_t flags = static_cast<size_t>(kindCounts_[PARAM_FLAG]);
    const size_t valued = static_cast<size_t>(kindCounts_[PARAM_OPTION]);
    const size_t requiredOpts = static_cast<size_t>(kindCounts_[PARAM_REQUIRED_OPTION]);
    const char* problem = nullptr;
    if (total < required + requiredOpts)
        problem = "too few parameters";
    else if (total > optional + flags + valued + requiredOpts + required)
        problem = "too many parameters";
    else if (args < required)
        problem = "too few arguments";
    else if (args > required + optional)
        problem = "too many arguments";
    // An option and its value are two tokens but one option: compare options with single counts.
    else if (opts < requiredOpts / 2)
        problem = "too few options";
    else if (opts > flags + valued / 2 + requiredOpts / 2)
        problem = "too many options";
    if (problem == nullptr) return true;
    ConsolePrintError("%s", problem);
    return false;
}

void CommandInterpreter::PrintUsageError() {
    ConsolePrintLine(indentLevel_, "Usage:");
    PrintHelp(commandName_);
}

CommandLineResult CommandInterpreter::ExecuteLine(std::string_view line) {
    // Reset before Tokenize so that its error output is printed at indent 0.
    indentLevel_ = 0;
    CommandLineResult tokenized = Tokenize(line);
    if (tokenized != CLI_RESULT_DONE) return tokenized;
    indentLevel_ = 0;
    subcommandDepth_ = -1;
    for (int& count : kindCounts_) count = 0;

    const CommandDescriptor& command = *current_;
    try {
        if (!ValidateParams(command, 0) || !CheckCounts()) {
            PrintUsageError();
            return CLI_RESULT_USAGE_ERROR;
        }
        // A present argument list with a sub-command table goes to the sub-command's handler, not
        // the command's own.
        if (!arguments_.empty() && HasSubcommands(command))
            return DispatchSubcommand(command.params[0].subcommands, command.params[0].subcommandCount);
        if (command.handler == nullptr) return CLI_RESULT_NO_HANDLER;
        return command.handler(*this, 0);
    } catch (const std::exception& error) {
        // Running out of memory fails the command, not the program.
        ConsolePrintError("Command '%s' failed: %s", commandName_.c_str(), error.what());
        // The handler may have changed the indent before throwing.
        indentLevel_ = 0;
        return CLI_RESULT_FAILED;
    }
}

CommandLineResult CommandInterpreter::DispatchSubcommand(const CommandDescriptor* table, int32_t count) {
    // Each call moves one sub-command level deeper and reads the argument at that position, so a
    // nested call reads the next sub-command name.
    ++subcommandDepth_;
    const std::string& name = GetParam(static_cast<size_t>(subcommandDepth_));
    for (int32_t i = 0; i < count; ++i) {
        const CommandDescriptor& sub = table[i];
        if (sub.name == nullptr || name != sub.name) continue;
        if (sub.handler == nullptr) return CLI_RESULT_NO_HANDLER;
        return sub.handler(*this, 0);
    }
    ConsolePrintError("Unknown subcommand");
    PrintHelp(commandName_);
    ConsolePrint("\n");
    return CLI_RESULT_UNKNOWN_SUBCOMMAND;
}

// Positions count every argument after the command name, including sub-command names, options and
// option values.
const std::string& CommandInterpreter::GetParam(size_t position) const {
    return position < arguments_.size() ? arguments_[position] : kEmpty;
}

// Empty when the position is out of range or ParseInteger rejects the text.
std::optional<int64_t> CommandInterpreter::GetParamAsInt(size_t position) const {
    if (position >= arguments_.size()) return std::nullopt;
    return ParseInteger(arguments_[position]);
}

// Unlike GetParam, the index counts only positional arguments in the order they came.
const std::string& CommandInterpreter::GetPositional(size_t index) const {
    return index < positional_.size() ? positional_[index] : kEmpty;
}

bool CommandInterpreter::HasFlag(std::string_view flag) const {
    for (const std::string& given : flags_)
        if (given == flag) return true;
    return false;
}

bool CommandInterpreter::HasOption(std::string_view option) const { return options_.find(option) != options_.end(); }

const std::string& CommandInterpreter::GetOptionValue(std::string_view option) const {
    auto found = options_.find(option);
    return found != options_.end() ? found->second : kEmpty;
}

void CommandInterpreter::SetIndentLevel(int level) { indentLevel_ = ClampIndentLevel(level); }

// Formats the text the same way Format does. It then passes the result through "%s", so any '%' in
// it is printed as is.
void CommandInterpreter::PrintLine(const char* format, ...) const {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(n));
    }
    va_end(args);
    ConsolePrintLine(indentLevel_, "%s", text.c_str());
}

void CommandInterpreter::PrintTopics() {
    ConsolePrintLine(indentLevel_, "The following command topics are available: ");
    for (const TableRef& ref : tables_) {
        for (int32_t i = 0; i < ref.count; ++i) {
            const CommandDescriptor& command = ref.table[i];
            if (ref.hidden[static_cast<size_t>(i)] || command.name == nullptr || *command.name == '\0') continue;
            ConsolePrintLine(indentLevel_ + 2, "%s: %s", command.name,
                             command.description ? command.description : "[description unavailable]");
        }
    }
}

// An unknown topic prints an error and the list of topics.
void CommandInterpreter::PrintHelp(std::string_view topic) {
    const CommandDescriptor* command = FindCommand(topic);
    if (command != nullptr) {
        PrintCommandUsage(*command, nullptr);
        return;
    }
    std::string name(topic);
    ConsolePrintError("No such command '%s'. Help is not available for this topic.", name.c_str());
    PrintTopics();
    ConsolePrint("\n");
}

// The usage line is printed at base + 1, the description at base + 2 and the slot lines at base +
// 3. The first slot's sub-commands are listed by name and then printed recursively from base + 3,
// so they nest further in. The indent is restored to base at the end. `parent` is only the name of
// the command one level up.
void CommandInterpreter::PrintCommandUsage(const CommandDescriptor& command, const char* parent) {
    if (command.name == nullptr || *command.name == '\0') return;
    const int base = indentLevel_;
    SetIndentLevel(base + 1);
    std::string usage = parent != nullptr ? Format(">%s %s", parent, command.name) : Format(">%s", command.name);
    for (const ParamDescriptor& slot : command.params) {
        if (slot.kind == PARAM_END) break;
        usage += ' ';
        usage += SlotUsage(slot);
    }
    ConsolePrintLine(indentLevel_, "%s", usage.c_str());
    SetIndentLevel(base + 2);
    ConsolePrintLine(indentLevel_, "%s", command.description ? command.description : "<No description available>");
    SetIndentLevel(base + 3);
    bool first = true;
    for (const ParamDescriptor& slot : command.params) {
        if (slot.kind == PARAM_END) break;
        std::string line = SlotLine(slot);
        if (first && slot.subcommands != nullptr) {
            line += ": ";
            for (int32_t i = 0; i < slot.subcommandCount; ++i) {
                if (i > 0) line += ", ";
                line += slot.subcommands[i].name ? slot.subcommands[i].name : "";
            }
            ConsolePrintLine(indentLevel_, "%s", line.c_str());
            for (int32_t i = 0; i < slot.subcommandCount; ++i) PrintCommandUsage(slot.subcommands[i], command.name);
        } else {
            ConsolePrintLine(indentLevel_, "%s", line.c_str());
        }
        first = false;
    }
    SetIndentLevel(base);
}

// Does nothing but return CLI_RESULT_QUIT.
CommandLineResult CommandInterpreter::HandleQuit(CommandInterpreter&, int32_t) { return CLI_RESULT_QUIT; }

CommandLineResult CommandInterpreter::HandleHelp(CommandInterpreter& interpreter, int32_t) {
    // With no arguments it lists the topics; otherwise it prints help for the first argument only.
    if (interpreter.GetParamCount() == 0) {
        interpreter.PrintTopics();
        ConsolePrintLine(interpreter.GetIndentLevel(), "For detailed help please use the command> help 'topic'");
        ConsolePrint("\n");
    } else {
        interpreter.PrintHelp(interpreter.GetParam(0));
        ConsolePrint("\n");
    }
    return CLI_RESULT_DONE;
}

}  // namespace qvtr
