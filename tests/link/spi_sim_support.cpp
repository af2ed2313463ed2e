// Only the simulator's headers here: they must not meet the library's in one translation unit.
#include "tests/link/spi_sim.h"

#include <chrono>
#include <thread>

#include "sim/board.h"
#include "sim/command_channel.h"
#include "sim/sim_launch.h"
#include "sim/sim_server.h"
#include "sim/spi_dac.h"
#include "sim/spi_ds_adc.h"

namespace qvtr::test {
using namespace qvtr::sim;

// Owns the running simulator; started records whether StartSimServer returned a server, and error
// receives its failure text otherwise.
struct SpiSim::Impl {
    std::unique_ptr<SimServer> server;
    bool started = false;
    std::string error;

    // Uses the first board of the service, which the constructor sets up as the only one; valid
    // only once the server started.
    Board& TheBoard() { return *server->Service().Boards().front(); }

    // Runs f on the board's SPI handler inside InspectSpi and returns its result; result is
    // value-initialized, so a zero or default value comes back if the callback is never run.
    template <class F>
    auto Inspect(F f) {
        decltype(f(std::declval<GenericSpiHandler&>())) result{};
        TheBoard().InspectSpi([&](GenericSpiHandler& spi) { result = f(spi); });
        return result;
    }
};

SpiSim::SpiSim(const std::string& board) : impl_(std::make_unique<Impl>()) {
    // Port 0 for both the control and HTTP listeners lets the system pick free ports; ControlPort
    // reports the one chosen.
    const std::vector<std::string> args{"--control-port", "0", "--http-port", "0", "--board", board};
    impl_->server = StartSimServer(args, impl_->error);
    impl_->started = impl_->server != nullptr;
}

SpiSim::~SpiSim() {
    // A failed start leaves server null, so there is nothing to stop.
    if (impl_->server) {
        impl_->server->Stop();
    }
}

bool SpiSim::Started() const { return impl_->started; }
const std::string& SpiSim::Error() const { return impl_->error; }
// Dereferences the server, so call it only after Started() is true.
uint16_t SpiSim::ControlPort() const { return impl_->server->ControlPort(); }

// Hands the line straight to the command handler rather than over the socket; rfind with position
// 0 tests whether the reply begins with "ok".
bool SpiSim::Command(const std::string& line) { return RunCommand(line, impl_->server->Service()).rfind("ok", 0) == 0; }

uint8_t SpiSim::Mode() { return impl_->TheBoard().Settings().mode; }
uint32_t SpiSim::ClockHz() {
    return impl_->Inspect([](GenericSpiHandler& s) { return s.ClockHz(); });
}
uint8_t SpiSim::SpiMode() {
    return impl_->Inspect([](GenericSpiHandler& s) { return s.SpiMode(); });
}
uint32_t SpiSim::PeriodUs() {
    return impl_->Inspect([](GenericSpiHandler& s) { return s.PeriodUs(); });
}
uint64_t SpiSim::Transfers() {
    return impl_->Inspect([](GenericSpiHandler& s) { return s.Transfers(); });
}
uint64_t SpiSim::RefusedWrites() {
    return impl_->Inspect([](GenericSpiHandler& s) { return s.RefusedWrites(); });
}

bool SpiSim::WaitIdle() {
    // 500 polls 10 ms apart give the roughly 5 s bound, plus the time spent inspecting.
    for (int i = 0; i < 500; ++i) {
        if (!impl_->Inspect([](GenericSpiHandler& s) { return s.Clocking(); })) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

uint64_t SpiSim::NextConversion() {
    return impl_->Inspect([](GenericSpiHandler& s) { return s.NextSampleIndex(); });
}

std::vector<uint32_t> SpiSim::ExpectedWords(uint64_t first, size_t count) {
    Board& board = impl_->TheBoard();
    // The model is rebuilt from the part's format, the board's signal and the current
    // last-transfer period, so the words match real conversions only if that period has not
    // changed since they were made.
    const ConverterModel model = SpiDeltaSigmaAdc::ConverterFor(board.Part().format, board.Spec().signal, PeriodUs());
    std::vector<uint32_t> words(count);
    for (size_t i = 0; i < count; ++i) {
        words[i] = model.Word(first + i);
    }
    return words;
}

uint32_t SpiSim::AdcRegister(uint8_t address) {
    return impl_->Inspect([address](GenericSpiHandler& s) {
        auto* adc = dynamic_cast<SpiDeltaSigmaAdc*>(&s.Device());
        // A device other than the delta-sigma ADC reads as 0xFFFFFFFF for every address.
        return adc != nullptr ? adc->Register(address) : 0xFFFFFFFFu;
    });
}

uint16_t SpiSim::DacRegister(uint8_t address) {
    return impl_->Inspect([address](GenericSpiHandler& s) {
        auto* dac = dynamic_cast<SpiDac*>(&s.Device());
        // A device other than the DAC reads as 0xFFFF.
        return dac != nullptr ? dac->Register(address) : uint16_t{0xFFFF};
    });
}

std::vector<PlayedCode> SpiSim::Played() {
    return impl_->Inspect([](GenericSpiHandler& s) {
        std::vector<PlayedCode> played;
        // Without a DAC the list stays empty; each update is copied into PlayedCode so no
        // simulator type leaves this file.
        if (auto* dac = dynamic_cast<SpiDac*>(&s.Device())) {
            for (const DacUpdate& u : dac->Played()) {
                played.push_back({u.channel, u.code, u.timeUs});
            }
        }
        return played;
    });
}

}  // namespace qvtr::test
