// Continuous data from the board-service simulator into the ring buffer, through the request pump
// and the firmware bridge, against the ceiling of the same replies over a plain loopback socket.
//
// The simulator runs as its own program in its fast mode (every poll finds as many samples as it
// may take). The plain transfer answers each one-byte request with a reply of the same size,
// received in the same 64 KiB pieces: the ceiling of the socket. A bare client polling the same
// simulator shows how fast the simulator itself computes and sends its samples (one sine per
// sample, far below the ceiling); a replay board that answers from one precomputed reply shows
// the library against the ceiling with a source that costs nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_sim.h"
#include "bench/request_layer.h"
#include "dal/core/ring/ring_buffer.h"
#include "dal/link/abstract_bridge.h"
#include "dal/link/device_comm.h"
#include "dal/link/request_type.h"
#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"
#include "tests/support/sim_process.h"

namespace {

using vrl::bench::Library;

constexpr size_t kReceivePiece = 65536;
constexpr uint64_t kBytesPerIteration = 64ull << 20;

// Replies of the sizes the library asks for: one continuous packet at 1000 ksps, and the largest.
constexpr int64_t kReplySizes[] = {524292, 2097152};

// ---------------------------------------------------------------------------------------------
// The ceiling: a loopback peer that answers every request byte with `reply` bytes.

void BM_PlainLoopbackReplies(benchmark::State& state) {
    const auto replySize = static_cast<size_t>(state.range(0));
    vrl::platform::TcpListener listener;
    if (!listener.Listen(0)) {
        state.SkipWithError("no loopback listener");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread server([&] {
        vrl::platform::TcpSocket peer = listener.Accept(5000);
        std::vector<uint8_t> reply(replySize, 0x5A);
        uint8_t request = 0;
        while (!stop.load() && peer.IsOpen()) {
            if (!peer.Receive(&request, 1, 200).ok()) {
                continue;
            }
            if (!peer.Send(reply.data(), reply.size()).ok()) {
                break;
            }
        }
    });

    vrl::platform::SocketAddress address;
    vrl::platform::ParseIpLiteral("127.0.0.1", listener.Port(), address);
    vrl::platform::TcpSocket client;
    if (!client.Connect(address, 5000, 5000).ok()) {
        stop.store(true);
        server.join();
        state.SkipWithError("no loopback connection");
        return;
    }
    std::vector<uint8_t> message(replySize);
    std::vector<uint8_t> piece(kReceivePiece);
    uint64_t total = 0;
    const uint8_t letter = 'p';
    for (auto _ : state) {
        uint64_t moved = 0;
        while (moved < kBytesPerIteration) {
            client.Send(&letter, 1);
            size_t got = 0;
            while (got < replySize) {
                auto r = client.Receive(piece.data(), std::min(piece.size(), replySize - got));
                if (!r.ok()) {
                    state.SkipWithError("loopback receive failed");
                    break;
                }
                std::copy_n(piece.data(), r.bytes, message.data() + got);  // as the reply is assembled
                got += r.bytes;
            }
            moved += got;
        }
        total += moved;
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
    stop.store(true);
    client.Close();
    server.join();
}

// ---------------------------------------------------------------------------------------------
// The board's data port as a bare client polls it: 'l' once, then 'p' after 'p', each reply read
// whole. What the simulator itself can deliver, without the library.
void BM_BareClientPollsFromSim(benchmark::State& state) {
    const auto replySize = static_cast<uint32_t>(state.range(0));
    qvtr::test::SimProcess sim({"--fast"}, vrl::bench::BenchSimSettings());
    const uint16_t port = sim.BoardPort(1);
    if (!sim.Started() || port == 0) {
        state.SkipWithError(sim.Started() ? "no board port" : sim.Error().c_str());
        return;
    }
    vrl::platform::SocketAddress address;
    vrl::platform::ParseIpLiteral("127.0.0.1", port, address);
    vrl::platform::TcpSocket board;
    char length[16];
    std::snprintf(length, sizeof(length), "l%07u", replySize);
    uint8_t ack = 0;
    if (!board.Connect(address, 5000, 5000).ok() || !board.Send(length, 8).ok() || !board.Receive(&ack, 1, 3000).ok() ||
        ack != 'x') {
        state.SkipWithError("the board refused the data length");
        return;
    }
    std::vector<uint8_t> message(65 + replySize + kReceivePiece);
    uint64_t total = 0;
    for (auto _ : state) {
        uint64_t moved = 0;
        while (moved < kBytesPerIteration) {
            board.Send("p", 1);
            size_t got = 0;
            size_t expected = 65;
            while (got < expected) {
                auto r = board.Receive(message.data() + got, std::min(kReceivePiece, message.size() - got));
                if (!r.ok()) {
                    state.SkipWithError("poll failed");
                    return;
                }
                got += r.bytes;
                if (got >= 65 && expected == 65) {
                    expected = 65 + (message[7] | message[8] << 8 | message[9] << 16);
                }
            }
            moved += got - 65;
        }
        total += moved;
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
}

// ---------------------------------------------------------------------------------------------
// The library: data polls kept queued back to back, every reply stored into the ring.

void RunContinuous(benchmark::State& state, Library& library, uint32_t replySize) {
    qvtr::AbstractBridge& bridge = library.Active();
    qvtr::RingBuffer& ring = library.Comm().Ring();
    std::vector<uint8_t> drain(8u << 20);
    // The ring's pages are touched once first, as in any acquisition after the first: the first
    // touch of 100 MB costs more than everything measured here.
    for (uint32_t written = 0; written < ring.UsableSize(); written += static_cast<uint32_t>(drain.size())) {
        ring.Write(drain.data(), std::min<uint32_t>(static_cast<uint32_t>(drain.size()), ring.UsableSize() - written),
                   0, 0);
    }
    ring.Reset();
    if (bridge.StartContinuousAcquisition(0) != 0 || library.Comm().SetPacketLength(replySize) != 0) {
        state.SkipWithError("the board refused the acquisition");
        return;
    }

    std::vector<qvtr::GapRecord> gaps;
    uint64_t total = 0;
    uint64_t gapCount = 0;
    for (auto _ : state) {
        uint64_t moved = 0;
        while (moved < kBytesPerIteration) {
            // Two polls wait at all times, so the pump never idles between replies.
            while (bridge.AcquireData(nullptr) == 0) {}
            uint32_t fill = 0;
            const uint32_t read = ring.Read(drain.data(), static_cast<uint32_t>(drain.size()), &fill, &gaps, true);
            gapCount += gaps.size();
            moved += read;
            if (read == 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
        total += moved;
    }
    bridge.StopContinuousAcquisition();
    (void)bridge.WaitLatestRequest(static_cast<int32_t>(qvtr::RequestType::DataPolling));

    const qvtr::GapTotals totals = ring.GetTotals();
    state.SetBytesProcessed(static_cast<int64_t>(total));
    state.counters["gaps"] = static_cast<double>(gapCount);
    state.counters["service_dropped"] = static_cast<double>(totals.serviceDroppedBytes);
}

void BM_ContinuousIntoRing(benchmark::State& state) {
    qvtr::test::SimProcess sim({"--fast"}, vrl::bench::BenchSimSettings());
    if (!sim.Started()) {
        state.SkipWithError(sim.Error().c_str());
        return;
    }
    Library library;
    if (!library.Connect(sim.ControlPort())) {
        state.SkipWithError("no connection to the simulated board");
        return;
    }
    RunContinuous(state, library, static_cast<uint32_t>(state.range(0)));
}

// A board port that answers from one precomputed reply: the source costs nothing, so what is
// left is the library's own work on top of the socket.
class ReplayBoard {
public:
    ReplayBoard() {
        if (!listener_.Listen(0)) {
            return;
        }
        server_ = std::thread([this] { Serve(); });
    }
    ~ReplayBoard() {
        stop_.store(true);
        if (server_.joinable()) {
            server_.join();
        }
    }
    uint16_t Port() const { return listener_.Port(); }

private:
    static void Block(uint8_t* block, uint32_t packetLength) {
        std::fill_n(block, 64, 0);
        block[6] = static_cast<uint8_t>(packetLength);
        block[7] = static_cast<uint8_t>(packetLength >> 8);
        block[8] = static_cast<uint8_t>(packetLength >> 16);
        block[10] = 5;  // firmware acquisition via SPI
        const uint32_t rate = 1000000;
        for (int i = 0; i < 4; ++i) {
            block[12 + i] = static_cast<uint8_t>(rate >> (8 * i));
        }
        block[48] = 1;
    }

    void Serve() {
        vrl::platform::TcpSocket peer = listener_.Accept(5000);
        std::vector<uint8_t> reply(65 + qvtr::AbstractBridge::kMaxPacketLength);
        for (size_t i = 65; i < reply.size(); ++i) {
            reply[i] = static_cast<uint8_t>(i * 7);
        }
        uint32_t length = 1000;
        uint8_t letter = 0;
        while (!stop_.load() && peer.IsOpen()) {
            if (!peer.Receive(&letter, 1, 100).ok()) {
                continue;
            }
            switch (letter) {
                case 'p':
                case 'm': {
                    const uint32_t packet = letter == 'p' ? length : 0;
                    reply[0] = 'd';
                    Block(reply.data() + 1, packet);
                    peer.Send(reply.data(), 65 + packet);
                    break;
                }
                case 'l': {
                    char digits[8] = {};
                    size_t got = 0;
                    while (got < 7) {
                        auto r = peer.Receive(digits + got, 7 - got, 1000);
                        if (!r.ok()) {
                            return;
                        }
                        got += r.bytes;
                    }
                    length = static_cast<uint32_t>(std::atoi(digits));
                    peer.Send("x", 1);
                    break;
                }
                default:
                    peer.Send(&letter, 1);  // 'k', 'r', 'b' acknowledge with themselves
                    break;
            }
        }
    }

    vrl::platform::TcpListener listener_;
    std::thread server_;
    std::atomic<bool> stop_{false};
};

void BM_ContinuousIntoRingFromReplay(benchmark::State& state) {
    ReplayBoard board;
    Library library;
    if (board.Port() == 0 || !library.ConnectData(board.Port())) {
        state.SkipWithError("no connection to the replay board");
        return;
    }
    RunContinuous(state, library, static_cast<uint32_t>(state.range(0)));
}

// Adds to the library's runs their share of the ceilings measured before them in the same run:
// "of_ceiling" against the plain socket, "of_bare_sim" against the bare client of the simulator.
class CeilingReporter : public benchmark::ConsoleReporter {
public:
    CeilingReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        std::vector<Run> shown = runs;
        for (Run& run : shown) {
            auto rate = run.counters.find("bytes_per_second");
            if (rate == run.counters.end()) {
                continue;
            }
            const std::string name = run.benchmark_name();
            const std::string size = name.substr(name.find('/') == std::string::npos ? name.size() : name.find('/'),
                                                 name.find('/', name.find('/') + 1) - name.find('/'));
            const std::string key = size + " " + run.aggregate_name;
            const double value = rate->second.value;
            if (name.rfind("BM_PlainLoopbackReplies/", 0) == 0) {
                socket_[key] = value;
            } else if (name.rfind("BM_BareClientPollsFromSim/", 0) == 0) {
                bareSim_[key] = value;
            } else if (name.rfind("BM_ContinuousIntoRing", 0) == 0) {
                if (socket_.count(key) != 0 && socket_[key] > 0) {
                    run.counters["of_ceiling"] = value / socket_[key];
                }
                if (name.rfind("BM_ContinuousIntoRing/", 0) == 0 && bareSim_.count(key) != 0 && bareSim_[key] > 0) {
                    run.counters["of_bare_sim"] = value / bareSim_[key];
                }
            }
        }
        ConsoleReporter::ReportRuns(shown);
    }

private:
    std::map<std::string, double> socket_;
    std::map<std::string, double> bareSim_;
};

}  // namespace

BENCHMARK(BM_PlainLoopbackReplies)
    ->Arg(kReplySizes[0])
    ->Arg(kReplySizes[1])
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BareClientPollsFromSim)
    ->Arg(kReplySizes[0])
    ->Arg(kReplySizes[1])
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ContinuousIntoRing)
    ->Arg(kReplySizes[0])
    ->Arg(kReplySizes[1])
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ContinuousIntoRingFromReplay)
    ->Arg(kReplySizes[0])
    ->Arg(kReplySizes[1])
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CeilingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
