// The board-service simulator run as its own program on free loopback ports, for the link's
// tests against a complete peer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace qvtr::test {

class PontavoSim {
public:
    // Boards as the simulator's --board texts.
    explicit PontavoSim(const std::vector<std::string>& boards);
    // Asks the simulator to quit and waits for it.
    ~PontavoSim();
    PontavoSim(const PontavoSim&) = delete;
    PontavoSim& operator=(const PontavoSim&) = delete;

    // False when the program is not built or did not come up; Error() says why.
    bool Started() const { return started_; }
    const std::string& Error() const { return error_; }

    uint16_t ControlPort() const { return control_; }
    uint16_t HttpPort() const { return http_; }
    uint16_t BoardPort(int32_t id) const;

    // One line on the simulator's command channel; its reply line without the line end.
    std::string Command(const std::string& line);

private:
    bool ReadPorts(const std::string& line);

    std::filesystem::path readyFile_;
    std::thread runner_;
    bool started_ = false;
    std::string error_;
    uint16_t control_ = 0;
    uint16_t http_ = 0;
    uint16_t command_ = 0;
    std::map<int32_t, uint16_t> boards_;
};

}  // namespace qvtr::test
