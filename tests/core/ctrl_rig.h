// A library root talking to the simulator: host set, board list read, optionally a board
// connected with its operation mode reported.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dal/core/catalog/device_manager.h"
#include "dal/core/status/api_error_code.h"
#include "dal/core/ctrl/device_ctrl.h"
#include "dal/core/root/device_access.h"
#include "dal/link/abstract_bridge.h"
#include "dal/link/bridge_manager.h"
#include "dal/link/control_path.h"
#include "dal/link/data_path.h"
#include "dal/link/device_comm.h"
#include "dal/link/tcp_bridge.h"
#include "tests/support/sim_process.h"
#include "tests/support/wait_until.h"

namespace qvtr::ctrl_test {

using test::SimProcess;
using test::WaitUntil;

class CtrlRig : public ::testing::Test {
protected:
    // Simulator options; the default is one SAR board (id 1) in firmware acquisition mode.
    virtual std::vector<std::string> SimOptions() const { return {}; }

    void SetUp() override {
        SimProcess::Settings settings;
        settings.verbose = 1;
        settings.lifetime = std::chrono::minutes(5);
        ASSERT_TRUE(sim.Start(SimOptions(), settings)) << sim.Error();
        root = std::make_unique<DeviceAccess>();
        control().SetControlPort(sim.ControlPort());
        control().SetHost("127.0.0.1");
        ASSERT_EQ(control().RefreshDeviceList(), API_OK);
    }

    void TearDown() override {
        root.reset();
        sim.Stop();
    }

    // Connects board 1 and asks for its metadata, which tell the operation mode.
    void ConnectBoard() {
        ASSERT_EQ(root->ConnectDevice(1), API_OK);
        ASSERT_EQ(comm().Bridges().GetActiveBridge()->GetMetadata(), API_OK);
        ASSERT_TRUE(WaitUntil([this] { return model()->GetOpMode() != 0; }));
    }

    ControlPath& control() { return root->ServiceClient().GetControlPath(); }
    DataPath& data() { return root->ServiceClient().GetDataPath(); }
    DeviceCtrl& ctrl() { return root->Ctrl(); }
    DeviceComm& comm() { return root->Comm(); }
    std::shared_ptr<DeviceModel> model() { return root->Catalogue().GetActiveModel(); }
    uint32_t BytesPerSample() { return root->Catalogue().GetActiveAttr()->GetBytesPerSample(); }

    SimProcess sim;
    std::unique_ptr<DeviceAccess> root;
};

}  // namespace qvtr::ctrl_test
