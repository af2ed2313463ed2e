// The simulator inside the test process on free loopback ports, and the library pointed at it
// through QVTR_DAL_CONTROL_PORT, QVTR_DAL_HTTP_PORT and a VARNELLO_HOME of its own that holds no
// start script. The library reads these when it is loaded, so the rig comes before the binding or
// the context that loads it, and goes after them.
#pragma once

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/environment_scope.h"

namespace qvtr::sim {
class SimServer;
}

namespace vrlgui::test {

class SimRig {
public:
    // Who reads the variables: the library in this process, or only a program the test starts.
    enum class LibraryIn { thisProcess, childProcess };

    // The simulator with the given options ("--board ...", "--address ...") on free ports; the
    // variables are set once it listens, and set back to what they were when the rig goes.
    explicit SimRig(const std::vector<std::string>& options, LibraryIn library = LibraryIn::thisProcess);
    ~SimRig();
    SimRig(const SimRig&) = delete;
    SimRig& operator=(const SimRig&) = delete;

    bool ok() const { return server_ != nullptr; }
    // Why the simulator did not start; empty when it did.
    const std::string& error() const { return error_; }
    qvtr::sim::SimServer& server() { return *server_; }
    // The library's install folder: empty, so no start script is found there.
    const QTemporaryDir& home() const { return home_; }

    // Arms a simulator fault, as its command channel takes it ("board 1 drop 300 count=20").
    bool armFault(const std::string& words);
    // Takes the service away; the variables stay until the rig goes.
    void stop();
    // The two ports, for the environment of a program the test starts.
    void insertPorts(QProcessEnvironment& environment) const;

private:
    std::string error_;
    QTemporaryDir home_;
    std::unique_ptr<qvtr::sim::SimServer> server_;
    qvtr::test::EnvironmentScope environment_;  // set back when the rig goes
};

}  // namespace vrlgui::test
