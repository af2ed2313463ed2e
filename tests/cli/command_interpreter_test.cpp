/*
 * Checks CommandInterpreter by running whole lines and comparing the result code and everything
 * printed. Execute wraps each line in gtest's stdout capture. DalTableTest loads the device access
 * layer table, whose commands have no handlers, so it exercises parsing, error text and help
 * layout. TestTableTest loads a small table of recording handlers that write into the shared Seen
 * value, reset by the fixture before each test, to show what a handler can read back. A later
 * table registration shadows commands of the same name.
 */
#include "cli/command_interpreter.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "cli/dal_command_table.h"

namespace qvtr {
namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

struct LineRun {
    CommandLineResult result;
    std::string output;
};

// Capture must start before ExecuteLine and end after it, so that error and help text printed
// during the call land in output.
LineRun Execute(CommandInterpreter& interpreter, const std::string& line) {
    CaptureStdout();
    CommandLineResult result = interpreter.ExecuteLine(line);
    return {result, GetCapturedStdout()};
}

class DalTableTest : public testing::Test {
protected:
    // The DAL command table is registered once per test, before any line runs.
    DalTableTest() { interpreter.RegisterCommandTable(kDalCommandTable, kDalCommandCount); }
    CommandInterpreter interpreter;
};

TEST_F(DalTableTest, EmptyAndBlankLinesAreUsageErrorsWithoutOutput) {
    // Whitespace-only lines, including tab, CR, form feed and vertical tab, count as usage errors
    // yet print nothing.
    for (const char* line : {"", " ", " \t\r\f\v "}) {
        LineRun run = Execute(interpreter, line);
        EXPECT_EQ(run.result, CLI_RESULT_USAGE_ERROR) << "line '" << line << "'";
        EXPECT_EQ(run.output, "") << "line '" << line << "'";
    }
}

TEST_F(DalTableTest, UnknownCommandPrintsErrorAndTopics) {
    LineRun run = Execute(interpreter, "frobnicate now");
    EXPECT_EQ(run.result, CLI_RESULT_UNKNOWN_COMMAND);
    // rfind at position 0 matches only at the start, so this checks that the output begins with
    // the error line and the topic heading.
    EXPECT_EQ(run.output.rfind("Error: Unknown command\nThe following command topics are available: \n", 0), 0u)
        << run.output;
    EXPECT_NE(run.output.find("\n    quit: Quits Device Access Layer CLI application\n"), std::string::npos);
    EXPECT_NE(run.output.find("\n    show: Shows the required document\n\n"), std::string::npos);
    // Command words are case-sensitive.
    EXPECT_EQ(Execute(interpreter, "QUIT").result, CLI_RESULT_UNKNOWN_COMMAND);
}

struct RefusedLine {
    const char* line;
    const char* error;  // the first line printed
};

TEST_F(DalTableTest, RefusedLinesPrintTheirErrorThenUsage) {
    // Each refused line prints "Error: " with its message and then the usage of the command word;
    // missing arguments or option values, repeated or unknown options, invalid values and surplus
    // words are all usage errors.
    const RefusedLine cases[] = {
        {"help x", "The parameter 'x' is not a valid command option"},
        {"connect", "Required argument 'host_type' is missing from command line"},
        {"connect -x", "Required argument 'host_type' is missing from command line"},
        {"connect host", "Required argument 'addr' is missing from command line"},
        {"connect printer", "Incorrect parameter 'printer' for command: connect"},
        {"connect device 12a", "The parameter '12a' is not a valid Device ID"},
        {"connect device -1", "The parameter '-1' is not a valid Device ID"},
        {"do saq -csv f.csv", "Required argument 'filename' is missing from command line"},
        {"do saq f.csv -s", "Option '-s' requires an argument that is missing from command line"},
        {"do saq f.csv -s -csv", "Option '-s' requires an argument that is missing from command line"},
        {"do saq f.csv -csv -csv", "Option '-csv' is used multiple times in command line"},
        {"do saq f.csv -s 1k -s 2k", "Option '-s' is used multiple times in command line"},
        {"do saq f.csv -x", "Unknown option '-x' used in command line"},
        {"do saq f.csv -s 10q", "The parameter '10q' is not a valid samples acquisition size."},
        {"do saq 1.csv", "The parameter '1.csv' is not a valid file name"},
        {"do saq f.csv g.csv", "Too many arguments: 'g.csv' is not required in command line"},
        {"quit now", "Too many arguments: 'now' is not required in command line"},
        {"status caq now", "Too many arguments: 'now' is not required in command line"},
        {"status -v", "Unknown option '-v' used in command line"},
        {"compute fft 8192 r.csv extra", "Too many arguments: 'extra' is not required in command line"},
        {"setdev opmode mcu-sim -w", "Option '-w' requires an argument that is missing from command line"},
        {"compute fft -w hann 16384", "Required argument 'smpl' is missing from command line"},
        {"setadc 7430", "The parameter '7430' is not a valid ADC device part number"},
        {"setcli loglevel", "Required argument 'val' is missing from command line"},
        {"ping host a&b", "The parameter 'a&b' is not a valid host IP address"},
        {"ping host 10.0.0.1|x", "The parameter '10.0.0.1|x' is not a valid host IP address"},
        {"start caq x.csv -t 5s", "The parameter '5s' is not a valid time duration specified in seconds as an integer"},
    };
    for (const RefusedLine& c : cases) {
        LineRun run = Execute(interpreter, c.line);
        EXPECT_EQ(run.result, CLI_RESULT_USAGE_ERROR) << c.line;
        // The command word is everything before the first space, which is what the usage line
        // starts with.
        std::string command = std::string(c.line).substr(0, std::string(c.line).find(' '));
        std::string expected = std::string("Error: ") + c.error + "\nUsage:\n  >" + command;
        EXPECT_EQ(run.output.rfind(expected, 0), 0u) << c.line << "\n" << run.output;
    }
}

TEST_F(DalTableTest, ValidLinesReachTheirHandlerSlot) {
    // The commands of this table have no handlers here, so a valid line ends in "no handler".
    const char* lines[] = {
        "version",
        "connect host localhost",
        "connect host ::1",
        "connect device 300",
        "do saq f.csv",
        "do saq ./data/f.csv -bin -s 2Ms",
        "do saq C:\\data\\f.csv -csv",
        "start caq x.csv -t 5 -bin",
        "status",
        "status caq",
        "compute fft 16384 r.csv -w hann",
        "setdev sr 2.5",
        "setdev opmode mcu-sim -w s1sine",
        "setcli wkdir /tmp/work",
        "setcli loglevel 4",
        "printcli",
        "setadc TQS7430D-10",
        "ping host fe80::1",
        "ping host eval-host-1.lab",
    };
    for (const char* line : lines) {
        LineRun run = Execute(interpreter, line);
        EXPECT_EQ(run.result, CLI_RESULT_NO_HANDLER) << line;
        EXPECT_EQ(run.output, "") << line;
    }
}

TEST_F(DalTableTest, QuitAndHelp) {
    EXPECT_EQ(Execute(interpreter, "quit").result, CLI_RESULT_QUIT);
    // Surrounding spaces are ignored, so a padded quit still quits.
    EXPECT_EQ(Execute(interpreter, "  quit  ").result, CLI_RESULT_QUIT);

    LineRun help = Execute(interpreter, "help");
    EXPECT_EQ(help.result, CLI_RESULT_DONE);
    EXPECT_EQ(help.output.rfind("The following command topics are available: \n"
                                "    quit: Quits Device Access Layer CLI application\n"
                                "    help: Displays all CLI commands available\n",
                                0),
              0u)
        << help.output;
    const std::string tail =
        "    show: Shows the required document\n"
        "For detailed help please use the command> help 'topic'\n\n";
    // Guards the substr below, which would throw out_of_range if the output were shorter than the
    // tail.
    ASSERT_GE(help.output.size(), tail.size());
    EXPECT_EQ(help.output.substr(help.output.size() - tail.size()), tail);

    // An unknown help topic prints an error and then the topic list, but counts as done rather
    // than as a usage error.
    LineRun missing = Execute(interpreter, "help nothing");
    EXPECT_EQ(missing.result, CLI_RESULT_DONE);
    EXPECT_EQ(missing.output.rfind("Error: No such command 'nothing'. Help is not available for this topic.\n"
                                   "The following command topics are available: \n",
                                   0),
              0u);
}

TEST_F(DalTableTest, HelpOfACommandShowsItsSubcommands) {
    LineRun run = Execute(interpreter, "help connect");
    EXPECT_EQ(run.result, CLI_RESULT_DONE);
    // Help of a command prints the command, each argument with its text, then each subcommand four
    // spaces deeper, and ends with a blank line.
    EXPECT_EQ(run.output,
              "  >connect <host_type>\n"
              "    Connects to specified host type\n"
              "      <host_type> - The parameter 'host_type' identifies the host type (host/device) desired to "
              "connect: host, device, http\n"
              "        >connect host <addr>\n"
              "          Connects to Host of USB devices\n"
              "            <addr> - The parameter 'addr' identifies the Host IP address desired to connect.\n"
              "        >connect device <devid>\n"
              "          Connects to specified USB Device\n"
              "            <devid> - The parameter 'devid' is the Device ID that identifies the USB Device "
              "desired to connect.\n"
              "        >connect http\n"
              "          Connects to HTTP port\n"
              "\n");
}

TEST_F(DalTableTest, HelpMarksOptionalPartsInBrackets) {
    // Optional arguments, flags and options appear in brackets, and an option's value name appears
    // in angle brackets.
    LineRun run = Execute(interpreter, "help do");
    EXPECT_NE(run.output.find("\n        >do saq <filename> [-csv] [-bin] [-s <size>]\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\n            -csv - Specifies the CSV format"), std::string::npos);
    EXPECT_NE(run.output.find("\n            -s <size> - The parameter 'size' specifies"), std::string::npos);
    EXPECT_NE(Execute(interpreter, "help help").output.find("  >help [<topic>]\n"), std::string::npos);
    EXPECT_NE(Execute(interpreter, "help compute").output.find(">compute fft <smpl> [<filename>] [-w <window>]\n"),
              std::string::npos);
}

// A small table whose handlers record what the interpreter hands them.
struct Seen {
    std::string handler;
    // A top-level command reports -1, so -2 cannot come from a handler and shows whether one ran.
    int depth = -2;
    std::string file;
    bool verbose = false;
    bool hasCount = false;
    std::string count;
    std::optional<int64_t> countValue;
    int indent = -1;
};
// Shared by all the recording handlers and reset by TestTableTest's constructor.
Seen seen;

CommandLineResult Record(CommandInterpreter& ci, const char* name) {
    seen.handler = name;
    seen.depth = ci.GetSubcommandDepth();
    // Argument positions count from the deepest matched word: for "get file a.txt 300" the depth
    // is 0, the file name is at 1 and the count at 2.
    seen.file = ci.GetParam(static_cast<size_t>(ci.GetSubcommandDepth() + 1));
    seen.verbose = ci.HasFlag("-v");
    seen.hasCount = ci.HasOption("-n");
    seen.count = ci.GetOptionValue("-n");
    // Holds the whole parsed value, so 300 is not cut to a byte, and nullopt when the argument is
    // absent.
    seen.countValue = ci.GetParamAsInt(static_cast<size_t>(ci.GetSubcommandDepth() + 2));
    // IndentScope raises the indentation for its lifetime, so reading it inside shows the starting
    // level plus one.
    IndentScope scope(ci);
    seen.indent = ci.GetIndentLevel();
    return CLI_RESULT_DONE;
}

CommandLineResult GetFile(CommandInterpreter& ci, int32_t) { return Record(ci, "get file"); }
CommandLineResult Stat(CommandInterpreter& ci, int32_t) { return Record(ci, "stat"); }
CommandLineResult StatDisk(CommandInterpreter& ci, int32_t) { return Record(ci, "stat disk"); }
CommandLineResult Need(CommandInterpreter& ci, int32_t) { return Record(ci, "need"); }
// Throws to check that an exception becomes a printed error line and CLI_RESULT_FAILED.
CommandLineResult Throw(CommandInterpreter&, int32_t) { throw std::runtime_error("out of buffers"); }
CommandLineResult LeaveIndented(CommandInterpreter& ci, int32_t) {
    // Leaves the indentation raised, to check that the next line starts again from 0.
    ci.SetIndentLevel(7);
    return CLI_RESULT_DONE;
}

// Builds one parameter slot; option is set for flags and options, and argumentName for slots that
// take a value.
ParamDescriptor Slot(ParamKind kind, const char* option, const char* name) {
    ParamDescriptor p;
    p.kind = kind;
    p.option = option;
    p.argumentName = name;
    return p;
}

const CommandDescriptor kGetSubs[] = {
    {"file",
     GetFile,
     "Gets a file",
     {Slot(PARAM_REQUIRED, nullptr, "name"), Slot(PARAM_OPTIONAL, nullptr, "count"), Slot(PARAM_FLAG, "-v", nullptr),
      Slot(PARAM_OPTION, "-n", "number")}},
};
const CommandDescriptor kStatSubs[] = {{"disk", StatDisk, "Disk status", {}}};

// Attaches a subcommand table to a slot, so the word in that position selects an entry of the
// table.
ParamDescriptor WithSubs(ParamDescriptor p, const CommandDescriptor* table, int32_t count) {
    p.subcommands = table;
    p.subcommandCount = count;
    return p;
}

// "get" has no handler and a required subcommand slot; "stat" has a handler and an optional one,
// so it runs alone or as "stat disk"; the handler-less "quit" lets a later test see it shadowed.
const CommandDescriptor kTestTable[] = {
    {"get", nullptr, "Gets things", {WithSubs(Slot(PARAM_REQUIRED, nullptr, "what"), kGetSubs, 1)}},
    {"stat", Stat, "Status", {WithSubs(Slot(PARAM_OPTIONAL, nullptr, "what"), kStatSubs, 1)}},
    {"need", Need, "Needs an option", {Slot(PARAM_REQUIRED_OPTION, "-k", "key")}},
    {"throw", Throw, "Throws", {}},
    {"indent", LeaveIndented, "Leaves its indentation raised", {}},
    {"quit", nullptr, "A quit without handler", {}},
};

class TestTableTest : public testing::Test {
protected:
    TestTableTest() {
        // Clears what an earlier test's handlers recorded.
        seen = Seen{};
        interpreter.RegisterCommandTable(kTestTable, static_cast<int32_t>(std::size(kTestTable)));
    }
    CommandInterpreter interpreter;
};

TEST_F(TestTableTest, HandlersSeeTheirArgumentsFlagsAndOptions) {
    // Options and flags may follow the arguments, and the option value is kept as typed text,
    // "0x10".
    LineRun run = Execute(interpreter, "get file a.txt 300 -n 0x10 -v");
    EXPECT_EQ(run.result, CLI_RESULT_DONE) << run.output;
    EXPECT_EQ(seen.handler, "get file");
    EXPECT_EQ(seen.depth, 0);
    EXPECT_EQ(seen.file, "a.txt");
    EXPECT_TRUE(seen.verbose);
    EXPECT_TRUE(seen.hasCount);
    EXPECT_EQ(seen.count, "0x10");
    EXPECT_EQ(seen.countValue, std::optional<int64_t>(300));  // whole value, never its low bits
    EXPECT_EQ(seen.indent, 1);

    // Nothing of the previous line carries over.
    run = Execute(interpreter, "get file b.txt");
    // A second line without -v or -n must find both unset, so the parse state of one line is
    // cleared before the next.
    EXPECT_EQ(run.result, CLI_RESULT_DONE);
    EXPECT_EQ(seen.file, "b.txt");
    EXPECT_FALSE(seen.verbose);
    EXPECT_FALSE(seen.hasCount);
    EXPECT_EQ(seen.count, "");
    EXPECT_EQ(seen.countValue, std::nullopt);
}

TEST_F(TestTableTest, OptionalSubcommandRunsTheCommandOrTheSubcommand) {
    // "stat" alone reaches the command handler with depth -1, "stat disk" reaches the subcommand
    // with depth 0, and any other word is a usage error.
    EXPECT_EQ(Execute(interpreter, "stat").result, CLI_RESULT_DONE);
    EXPECT_EQ(seen.handler, "stat");
    EXPECT_EQ(seen.depth, -1);
    EXPECT_EQ(Execute(interpreter, "stat disk").result, CLI_RESULT_DONE);
    EXPECT_EQ(seen.handler, "stat disk");
    EXPECT_EQ(seen.depth, 0);
    LineRun run = Execute(interpreter, "stat memory");
    EXPECT_EQ(run.result, CLI_RESULT_USAGE_ERROR);
    EXPECT_EQ(run.output.rfind("Error: Incorrect parameter 'memory' for command: stat\nUsage:\n", 0), 0u);
}

TEST_F(TestTableTest, RequiredOptionMustBeGiven) {
    // A missing required option prints its own error, and the usage line shows the option without
    // brackets.
    LineRun run = Execute(interpreter, "need");
    EXPECT_EQ(run.result, CLI_RESULT_USAGE_ERROR);
    EXPECT_EQ(
        run.output.rfind("Error: Required option '-k' is missing from command line\nUsage:\n  >need -k <key>\n", 0), 0u)
        << run.output;
    EXPECT_EQ(Execute(interpreter, "need -k 12").result, CLI_RESULT_DONE);
    EXPECT_EQ(seen.handler, "need");
}

TEST_F(TestTableTest, HandlerFailuresAndIndentationStayWithinTheirLine) {
    LineRun run = Execute(interpreter, "throw");
    EXPECT_EQ(run.result, CLI_RESULT_FAILED);
    // The message names the command word and the exception's text.
    EXPECT_EQ(run.output, "Error: Command 'throw' failed: out of buffers\n");

    EXPECT_EQ(Execute(interpreter, "indent").result, CLI_RESULT_DONE);
    // The level set by a handler stays after its line ends, until the next line resets it.
    EXPECT_EQ(interpreter.GetIndentLevel(), 7);
    EXPECT_EQ(Execute(interpreter, "get file a.txt").result, CLI_RESULT_DONE);
    EXPECT_EQ(seen.indent, 1);  // reset to 0 before the command, raised by its scope

    // SetIndentLevel clamps to the range 0 to 40.
    interpreter.SetIndentLevel(100);
    EXPECT_EQ(interpreter.GetIndentLevel(), 40);
    interpreter.SetIndentLevel(-3);
    EXPECT_EQ(interpreter.GetIndentLevel(), 0);
}

TEST_F(TestTableTest, NewerTableHidesTheCommandsItAlsoNames) {
    // The test table's quit has no handler; once the DAL table is registered its quit is found
    // first, while commands only the test table has still run.
    EXPECT_EQ(Execute(interpreter, "quit").result, CLI_RESULT_NO_HANDLER);
    interpreter.RegisterCommandTable(kDalCommandTable, kDalCommandCount);
    EXPECT_EQ(Execute(interpreter, "quit").result, CLI_RESULT_QUIT);
    EXPECT_EQ(Execute(interpreter, "stat").result, CLI_RESULT_DONE);  // still served by the first table

    // Help lists a shadowed command name only once, with the newer table's text.
    std::string topics = Execute(interpreter, "help").output;
    size_t first = topics.find("    quit: ");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(topics.find("    quit: ", first + 1), std::string::npos) << topics;
    EXPECT_NE(topics.find("    quit: Quits Device Access Layer CLI application\n"), std::string::npos);
}

}  // namespace
}  // namespace qvtr
