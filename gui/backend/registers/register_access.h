#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace vrlgui {

class GenericComm;

// The chip side of the register controller: register reads and writes and the delta-sigma rate
// pushes. The program uses the facade; tests may give a fake chip.
class RegisterAccess {
public:
    virtual ~RegisterAccess() = default;
    virtual std::optional<std::int64_t> read(int address) = 0;
    // Writes only registers the map marks writable; answers whether the chip took the value.
    virtual bool write(int address, std::int64_t value) = 0;
    virtual void pushOsr(int osr) = 0;
    virtual void pushAzmux(int azmux) = 0;
    virtual std::pair<std::optional<int>, std::optional<int>> maxSampleRateRange() = 0;
};

// RegisterAccess over the facade.
class FacadeRegisterAccess : public RegisterAccess {
public:
    explicit FacadeRegisterAccess(GenericComm& comm) : comm_(comm) {}
    std::optional<std::int64_t> read(int address) override;
    bool write(int address, std::int64_t value) override;
    void pushOsr(int osr) override;
    void pushAzmux(int azmux) override;
    std::pair<std::optional<int>, std::optional<int>> maxSampleRateRange() override;

private:
    GenericComm& comm_;
};

}  // namespace vrlgui
