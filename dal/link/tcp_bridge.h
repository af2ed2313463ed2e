// The library's client of the board service: the control path and the data path.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qvtr {

class ControlPath;
class DataPath;
class LoggerInterface;
class TcpBridgeUpperLayerInterface;

class TcpBridge {
public:
    explicit TcpBridge(TcpBridgeUpperLayerInterface* upperLayer);
    virtual ~TcpBridge();
    TcpBridge(const TcpBridge&) = delete;
    TcpBridge& operator=(const TcpBridge&) = delete;

    TcpBridgeUpperLayerInterface* UpperLayer() const { return upperLayer_; }
    ControlPath& GetControlPath() { return *controlPath_; }
    DataPath& GetDataPath() { return *dataPath_; }

    // Hands the logger to the control path, the data path and its extractor (null: silence).
    void SetLogger(LoggerInterface* logger);

    // The "fwVersion" of the board with that id: 0, or COMM_DEVICE_ID_UNAVAILABLE (also for a bootloader's
    // id).
    int32_t GetFwVersion(int32_t id, std::string& out) const;

private:
    TcpBridgeUpperLayerInterface* upperLayer_;
    std::unique_ptr<ControlPath> controlPath_;
    std::unique_ptr<DataPath> dataPath_;
};

}  // namespace qvtr
