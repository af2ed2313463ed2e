// A table-driven command-line interpreter: splits a line into tokens, finds the command in the
// registered tables, checks every argument, option and flag against the command's descriptor,
// prints usage help on any error and calls the handler, descending into sub-command tables.
// One instance serves one thread (the console thread).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_descriptor.h"
#include "cli/command_line_result.h"
#include "cli/token_pattern_cache.h"

namespace qvtr {

class CommandInterpreter {
public:
    CommandInterpreter() = default;
    virtual ~CommandInterpreter() = default;
    CommandInterpreter(const CommandInterpreter&) = delete;
    CommandInterpreter& operator=(const CommandInterpreter&) = delete;

    // Registered tables are searched in registration order; a new table hides every command of
    // an earlier table that it also names. The table must outlive the interpreter.
    void RegisterCommandTable(const CommandDescriptor* table, int32_t count);

    CommandLineResult ExecuteLine(std::string_view line);

    // The arguments of the current line: every token after the command word; 0 is the first.
    // An absent position reads as an empty text.
    const std::string& GetParam(size_t position) const;
    size_t GetParamCount() const { return arguments_.size(); }
    // The argument at a position read whole with base detection; nullopt when it is no integer
    // or does not fit. Range checks are the handler's, which names the text it refuses.
    std::optional<int64_t> GetParamAsInt(size_t position) const;
    // The positional arguments of the command (or sub-command) that runs, as validation took
    // them: options, their values and sub-command words are not among them.
    const std::string& GetPositional(size_t index) const;
    size_t GetPositionalCount() const { return positional_.size(); }
    bool HasFlag(std::string_view flag) const;
    bool HasOption(std::string_view option) const;
    const std::string& GetOptionValue(std::string_view option) const;  // empty when absent
    // -1 before the first dispatch; a sub-command's own arguments start at depth + 1.
    int GetSubcommandDepth() const { return subcommandDepth_; }
    const std::string& GetCommandName() const { return commandName_; }

    // Indentation of the console thread's user output; reset to 0 before every command.
    int GetIndentLevel() const { return indentLevel_; }
    void SetIndentLevel(int level);
    // Prints at the current indentation, with a line end.
    void PrintLine(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    void PrintTopics();
    void PrintHelp(std::string_view topic);
    void PrintCommandUsage(const CommandDescriptor& command, const char* parent);

    const CommandDescriptor* FindCommand(std::string_view name) const;

    // Handlers every command table can use.
    static CommandLineResult HandleQuit(CommandInterpreter& interpreter, int32_t unused);
    static CommandLineResult HandleHelp(CommandInterpreter& interpreter, int32_t unused);

private:
    struct TableRef {
        const CommandDescriptor* table;
        int32_t count;
        std::vector<bool> hidden;  // names a later table took over
    };
    struct ParsedParam {
        std::string token;
        const ParamDescriptor* param;
        const CommandDescriptor* subcommand;
        std::string value;
    };

    CommandLineResult Tokenize(std::string_view line);
    void ClearLineState();
    bool ValidateParams(const CommandDescriptor& command, size_t depth);
    bool CheckToken(const ParamDescriptor& param, const std::string& token);
    bool InWorkList(const ParamDescriptor* param) const;
    bool CheckCounts();
    CommandLineResult DispatchSubcommand(const CommandDescriptor* table, int32_t count);
    void PrintUsageError();

    std::vector<TableRef> tables_;
    TokenPatternCache patterns_;

    // Per-line state.
    std::string line_;
    std::string commandName_;
    std::vector<std::string> tokens_;
    std::vector<std::string> arguments_;
    std::vector<ParsedParam> workList_;
    std::vector<std::string> subcommandTokens_;
    std::vector<std::string> positional_;
    std::vector<std::string> flags_;
    std::map<std::string, std::string, std::less<>> options_;
    const CommandDescriptor* current_ = nullptr;
    int subcommandDepth_ = -1;
    int kindCounts_[8] = {};  // per ParamKind, options doubled; 6 and 7 count sub-command matches

    int indentLevel_ = 0;
};

// Raises the interpreter's indentation for the lifetime of a handler.
class IndentScope {
public:
    explicit IndentScope(CommandInterpreter& interpreter)
        : interpreter_(interpreter), saved_(interpreter.GetIndentLevel()) {
        interpreter_.SetIndentLevel(saved_ + 1);
    }
    ~IndentScope() { interpreter_.SetIndentLevel(saved_); }
    IndentScope(const IndentScope&) = delete;
    IndentScope& operator=(const IndentScope&) = delete;

private:
    CommandInterpreter& interpreter_;
    int saved_;
};

}  // namespace qvtr
