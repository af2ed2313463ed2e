/*
 * Owns the control and data paths and passes logging and firmware-version lookups on to them. The
 * data path is built first because the control path is given a pointer to it.
 */
#include "dal/link/tcp_bridge.h"

#include "dal/link/control_path.h"
#include "dal/link/data_path.h"

namespace qvtr {

TcpBridge::TcpBridge(TcpBridgeUpperLayerInterface* upperLayer) : upperLayer_(upperLayer) {
    dataPath_ = std::make_unique<DataPath>(this);
    controlPath_ = std::make_unique<ControlPath>(this, dataPath_.get());
}

TcpBridge::~TcpBridge() {
    // The control path is released first because it holds the data path's pointer.
    controlPath_.reset();
    dataPath_.reset();
}

void TcpBridge::SetLogger(LoggerInterface* logger) {
    controlPath_->SetLogger(logger);
    dataPath_->SetLogger(logger);
    dataPath_->Extractor().SetLogger(logger);
}

int32_t TcpBridge::GetFwVersion(int32_t id, std::string& out) const { return dataPath_->Lists().GetFwVersion(id, out); }

}  // namespace qvtr
