#include "tests/gui/support/sim_rig.h"

#include <QtGlobal>

#include "sim/command_channel.h"
#include "sim/sim_launch.h"
#include "sim/sim_server.h"

namespace vrlgui::test {

SimRig::SimRig(const std::vector<std::string>& options, LibraryIn library) {
    if (!home_.isValid()) {
        error_ = "no temporary home folder: " + home_.errorString().toStdString();
        return;
    }
    std::vector<std::string> args{"--control-port", "0", "--http-port", "0"};
    args.insert(args.end(), options.begin(), options.end());
    std::string reason;
    server_ = qvtr::sim::StartSimServer(args, reason);
    if (!server_) {
        error_ = "simulator: " + reason;
        return;
    }
    if (library == LibraryIn::childProcess) return;
    // After the start: the simulator itself reads VARNELLO_HOME for its register maps.
    set("QVTR_DAL_CONTROL_PORT", QByteArray::number(server_->ControlPort()));
    set("QVTR_DAL_HTTP_PORT", QByteArray::number(server_->HttpPort()));
    set("VARNELLO_HOME", home_.path().toUtf8());
}

SimRig::~SimRig() {
    stop();
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            qputenv(it->first, *it->second);
        else
            qunsetenv(it->first);
    }
}

void SimRig::set(const char* name, const QByteArray& value) {
    saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    qputenv(name, value);
}

bool SimRig::armFault(const std::string& words) {
    if (!server_) return false;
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
