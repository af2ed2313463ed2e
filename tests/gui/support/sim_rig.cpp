/*
 * Starts the simulator inside the test process on free ports and, for a library loaded in this
 * process, points it there through environment variables that the scope restores later. The
 * constructor stops at the first failure and records why in error_, leaving server_ null.
 */
#include "tests/gui/support/sim_rig.h"

#include "sim/command_channel.h"
#include "sim/sim_launch.h"
#include "sim/sim_server.h"

namespace vrlgui::test {

SimRig::SimRig(const std::vector<std::string>& options, LibraryIn library) {
    if (!home_.isValid()) {
        error_ = "no temporary home folder: " + home_.errorString().toStdString();
        return;
    }
    // Port 0 asks for free ports; the caller's options follow.
    std::vector<std::string> args{"--control-port", "0", "--http-port", "0"};
    args.insert(args.end(), options.begin(), options.end());
    std::string reason;
    server_ = qvtr::sim::StartSimServer(args, reason);
    if (!server_) {
        error_ = "simulator: " + reason;
        return;
    }
    // For a child process the environment is left alone, and insertPorts passes the ports instead.
    if (library == LibraryIn::childProcess) return;
    // After the start: the simulator itself reads VARNELLO_HOME for its register maps.
    environment_.Set("QVTR_DAL_CONTROL_PORT", std::to_string(server_->ControlPort()));
    environment_.Set("QVTR_DAL_HTTP_PORT", std::to_string(server_->HttpPort()));
    environment_.Set("VARNELLO_HOME", home_.path().toStdString());
}

SimRig::~SimRig() { stop(); }

bool SimRig::armFault(const std::string& words) {
    if (!server_) return false;
    // Succeeds only when the channel's answer begins with "ok"; with no server it is false.
    return qvtr::sim::RunCommand("fault " + words, server_->Service()).rfind("ok", 0) == 0;
}

void SimRig::stop() {
    if (server_) server_->Stop();
}

void SimRig::insertPorts(QProcessEnvironment& environment) const {
    if (!server_) return;
    environment.insert(QStringLiteral("QVTR_DAL_CONTROL_PORT"), QString::number(server_->ControlPort()));
    environment.insert(QStringLiteral("QVTR_DAL_HTTP_PORT"), QString::number(server_->HttpPort()));
}

}  // namespace vrlgui::test
