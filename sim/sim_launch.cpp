/*
 * Turns program-style arguments into a running in-process simulator in three steps: parse, build
 * the service, then bind and serve. The first step that fails returns null with its reason.
 */
#include "sim/sim_launch.h"

#include "sim/sim_config.h"

namespace qvtr::sim {

std::unique_ptr<SimServer> StartSimServer(const std::vector<std::string>& args, std::string& error) {
    SimConfig config;
    if (!ParseSimArgs(args, config, error)) {
        return nullptr;
    }
    auto service = MakeSimService(config, error);
    if (!service) {
        return nullptr;
    }
    // The server takes ownership of the service, so the service lives as long as the server does.
    auto server = std::make_unique<SimServer>(std::move(service));
    if (!server->Start(config.ports, error)) {
        return nullptr;  // its destructor closes what did open
    }
    return server;
}

}  // namespace qvtr::sim
