// Only the simulator's headers here: they must not meet the library's in one translation unit.
#include "tests/link/bridge_sim.h"

#include <chrono>

#include "sim/board.h"
#include "sim/command_channel.h"
#include "sim/sim_launch.h"
#include "sim/sim_server.h"
#include "sim/stream_model.h"

namespace qvtr::test {
using namespace qvtr::sim;

// started is set once, at construction. error holds the text StartSimServer gives when it fails.
struct SimBoards::Impl {
    std::unique_ptr<SimServer> server;
    bool started = false;
    std::string error;
};

SimBoards::SimBoards(const std::vector<std::string>& boards, bool fast) : impl_(std::make_unique<Impl>()) {
    // Port 0 for both listeners lets the system choose free ports; the real control port is read
    // back through ControlPort. Each board text is passed after its own --board flag.
    std::vector<std::string> args{"--control-port", "0", "--http-port", "0"};
    for (const std::string& board : boards) {
        args.push_back("--board");
        args.push_back(board);
    }
    if (fast) {
        args.push_back("--fast");
    }
    // A null server means the start failed, and error then explains why.
    impl_->server = StartSimServer(args, impl_->error);
    impl_->started = impl_->server != nullptr;
}

SimBoards::~SimBoards() {
    // The server is stopped only if it started.
    if (impl_->server) {
        impl_->server->Stop();
    }
}

bool SimBoards::Started() const { return impl_->started; }

const std::string& SimBoards::Error() const { return impl_->error; }

// The server is dereferenced without a check, so callers must test Started() first, as the
// fixtures do.
uint16_t SimBoards::ControlPort() const { return impl_->server->ControlPort(); }

SimBoardState SimBoards::State(int32_t id) {
    // FindBoard's result is dereferenced unchecked, so id must name a board the simulator holds.
    // The settings are copied into the plain SimBoardState, so tests never need the simulator's
    // types.
    Board& board = *impl_->server->Service().FindBoard(id);
    const BoardSettings settings = board.Settings();
    SimBoardState state;
    state.mode = settings.mode;
    state.rateCode = settings.rateCode;
    state.waveform = settings.waveform;
    state.slot = settings.slot;
    state.dataLength = board.DataLength();
    state.nextSample = board.NextSampleIndex();
    return state;
}

bool SimBoards::Command(const std::string& line) {
    // rfind("ok", 0) == 0 is a prefix test: it is true only when the reply begins with "ok".
    return RunCommand(line, impl_->server->Service()).rfind("ok", 0) == 0;
}

std::vector<uint8_t> SimBoards::ExpectedBytes(uint64_t first, size_t count, int32_t id) {
    Board& board = *impl_->server->Service().FindBoard(id);
    // The model is built from the board's part, signal spec and current settings. Without a model,
    // an empty vector is returned.
    auto model = MakeStreamModel(board.Part(), board.Spec().signal, board.Settings());
    if (!model) {
        return {};
    }
    // The buffer holds count samples at the model's sample width; FillRaw writes samples first
    // through first + count - 1 into it.
    std::vector<uint8_t> bytes(count * model->Format().bytesPerSample);
    model->FillRaw(first, count, bytes.data());
    return bytes;
}

}  // namespace qvtr::test
