// The pontavo_sim program as the tests and the start script run it: ports on its first line and
// in the ready file, serving until SIGTERM or "quit", refusing bad arguments with a message.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "sim_test_support.h"
#include "tests/support/wait_until.h"

namespace qvtr::test {
using namespace qvtr::sim;
namespace {

namespace fs = std::filesystem;

// Reads the whole file. A file that does not exist yet gives an empty string, which the waits
// below rely on.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The number after key= in the line, read up to the first non-digit; 0 when the key is absent. For
// example, "control=12120 http=12110" gives 12120 for control.
uint16_t PortOf(const std::string& line, const std::string& key) {
    const size_t at = line.find(key + "=");
    return at == std::string::npos ? 0 : static_cast<uint16_t>(std::stoi(line.substr(at + key.size() + 1)));
}

// One run of the program in the background of a shell; its pid, output and exit code in files.
class Program {
public:
    // Each argument is wrapped in single quotes for the shell. The subshell starts the program in
    // the background with a ready file, sends its output and errors to files and writes its pid.
    // It then waits and writes the exit code. The trailing & makes std::system return at once, so
    // Started tells only whether the shell ran, not whether the program came up.
    explicit Program(const std::vector<std::string>& arguments) {
        std::string args;
        for (const std::string& a : arguments) args += " '" + a + "'";
        std::random_device seed;
        // Two random_device draws name the folder, so each Program has its own files.
        dir_ = fs::temp_directory_path() / ("sim_program_test_" + std::to_string(seed()) + std::to_string(seed()));
        fs::create_directories(dir_);
        const std::string command = "( '" + std::string(VRL_PONTAVO_SIM_PATH) + "'" + args + " --ready-file '" +
                                    Path("ready") + "' > '" + Path("out") + "' 2> '" + Path("err") + "' & echo $! > '" +
                                    Path("pid") + "'; wait $!; echo $? > '" + Path("rc") + "' ) &";
        started_ = std::system(command.c_str()) == 0;
    }
    ~Program() {
        // A program still running at destruction is killed. The destructor then waits up to 5000
        // ms for its exit code before removing the folder.
        if (!fs::exists(Path("rc")) && fs::exists(Path("pid"))) Signal("KILL");
        WaitUntil([this] { return fs::exists(Path("rc")); }, 5000);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    bool Started() const { return started_; }
    // The first line of the ready file, or empty when the file does not appear within the wait.
    std::string ReadyLine() {
        if (!WaitUntil([this] { return fs::exists(Path("ready")); })) return {};
        std::string text = ReadFile(Path("ready"));
        return text.substr(0, text.find('\n'));
    }
    void Signal(const std::string& name) {
        // The pid file can still be empty just after start, so kill waits until it has text.
        WaitUntil([this] { return !ReadFile(Path("pid")).empty(); });
        std::system(("kill -" + name + " " + ReadFile(Path("pid"))).c_str());
    }
    // The exit code once the program ended; -1 when it did not end in time.
    int ExitCode() {
        // The rc file is read as a code only once its newline is written, that is, once echo has
        // finished.
        if (!WaitUntil([this] { return ReadFile(Path("rc")).find('\n') != std::string::npos; })) return -1;
        return std::stoi(ReadFile(Path("rc")));
    }
    std::string Err() { return ReadFile(Path("err")); }

private:
    fs::path dir_;
    bool started_ = false;
};

std::string ControlList(uint16_t port) {
    RawClient c(port);
    // The control port takes "lst" and closes after its answer, so the reply is read to the close.
    c.Send("lst\r\n");
    return c.ReadToClose();
}

TEST(SimProgram, ReportsItsPortsServesAndEndsOnSigterm) {
    Program p({"--control-port", "0", "--http-port", "0", "--command-port", "0", "--board", "id=3"});
    ASSERT_TRUE(p.Started());
    const std::string line = p.ReadyLine();
    ASSERT_EQ(line.rfind("pontavo_sim control=", 0), 0u) << line << p.Err();
    EXPECT_EQ(ReadFile(p.Path("out")), line + "\n");
    EXPECT_NE(line.find(" boards=3:"), std::string::npos);
    const uint16_t control = PortOf(line, "control");
    EXPECT_NE(control, 0);
    EXPECT_NE(PortOf(line, "http"), 0);
    // With one board, the text after "boards=3:" (nine characters) is just that board's port. The
    // control list must report it as a "port" field.
    EXPECT_NE(ControlList(control).find("\"port\":" + line.substr(line.find("boards=3:") + 9)), std::string::npos);
    p.Signal("TERM");
    EXPECT_EQ(p.ExitCode(), 0);
    // A clean exit deletes the ready file.
    EXPECT_FALSE(fs::exists(p.Path("ready")));
}

TEST(SimProgram, QuitOnTheCommandChannelEndsItAndTakesTheGeneratedUploadFolderAlong) {
    Program p({"--control-port", "0", "--http-port", "0", "--command-port", "0", "--board",
               "id=1,state=bootloader,path=usb|4"});
    ASSERT_TRUE(p.Started());
    const std::string line = p.ReadyLine();
    ASSERT_FALSE(line.empty()) << p.Err();
    const uint16_t http = PortOf(line, "http");
    const std::string boundary = "b0undary";
    // A multipart body with two parts: a path field naming the board's DFU path, and a file part
    // whose content is IMAGE.
    const std::string body = "--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"path\"\r\n\r\nusb|4|dfu\r\n--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"f.bin\"\r\n\r\n"
                             "IMAGE--" +
                             boundary + "--\r\n\r\n";
    RawClient h(http);
    h.Send("POST /upload/ HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nContent-Type: multipart/form-data; boundary=" + boundary + "\r\n\r\n" + body);
    EXPECT_NE(h.ReadChunk().find("Done!"), std::string::npos);

    RawClient command(PortOf(line, "command"));
    command.Send("uploads\n");
    // The uploads reply is read as three words: ok, the count and one entry. The part of the entry
    // before its last ':' is the stored file's path.
    std::istringstream uploads(command.Read(200, 500));
    std::string ok, count, entry;
    uploads >> ok >> count >> entry;
    ASSERT_EQ(count, "1");
    const fs::path folder = fs::path(entry.substr(0, entry.rfind(':'))).parent_path();
    EXPECT_TRUE(fs::exists(folder));
    EXPECT_EQ(ReadFile(entry.substr(0, entry.rfind(':'))), "IMAGE");
    command.Send("quit\n");
    EXPECT_EQ(p.ExitCode(), 0);
    // Quitting also removes the upload folder the simulator made.
    EXPECT_FALSE(fs::exists(folder));
}

// Argument errors must end the program with code 2 and a taken port with code 1, each with its
// message on stderr.
TEST(SimProgram, RefusesBadArgumentsAndTakenPortsWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    // This first program holds a control port that the third case asks for again.
    Program first({"--control-port", "0", "--http-port", "0"});
    const std::string line = first.ReadyLine();
    ASSERT_FALSE(line.empty()) << first.Err();
    const std::vector<Case> cases = {
        {{"--nonsense"}, 2, "unknown option --nonsense"},
        {{"--board", "part=TQS9999"}, 2, "no part TQS9999"},
        {{"--http-port", "0", "--control-port", std::to_string(PortOf(line, "control"))},
         1,
         "cannot listen on the control port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // Each case's Program is destroyed at the end of its iteration. That waits for it to end
        // and removes its folder.
        Program p(c.args);
        EXPECT_EQ(p.ExitCode(), c.code);
        EXPECT_NE(p.Err().find(c.message), std::string::npos) << p.Err();
    }
    // SIGINT must end the program with code 0, as SIGTERM does.
    first.Signal("INT");
    EXPECT_EQ(first.ExitCode(), 0);
}

}  // namespace
}  // namespace qvtr::test
