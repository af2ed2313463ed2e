#pragma once
// What the connection flow reads from and drives in the rest of the program: the analysis
// controller's flags and resets, the DAC model and the repaint requests. The program's context
// adapts its controllers to it; tests give a small fake.

#include "gui/backend/analysis/analysis_kind.h"

namespace vrlgui {

class ConnectionPeers {
public:
    virtual ~ConnectionPeers() = default;

    // Analysis controller.
    virtual bool continuous() const = 0;
    virtual bool singleShot() const = 0;
    virtual bool acquisitionBusy() const = 0;
    // The library's continuous-acquisition flag, as the settings poll read it.
    virtual void setContinuousFromLibrary(bool running) = 0;
    // The board's link or the host is gone: what ran with the board (a continuous run, its
    // release, an injection) ends in the program now, as no completion of it will come.
    virtual void endExchangesOfLostBoard() = 0;
    virtual Analysis analysis() const = 0;
    virtual void setAnalysis(Analysis analysis) = 0;
    virtual void resetBitAnalysis() = 0;
    // The FFT result, the INL result, the histogram and the codes, as after a start.
    virtual void clearResults() = 0;
    // The part description was rebuilt; results sized by resolution follow it, and none held
    // counts as measured on it.
    virtual void deviceRebuilt(int resolution) = 0;

    // DAC model.
    virtual bool injectionRunning() const = 0;
    virtual void setInjectionRunning(bool running) = 0;
    virtual void updateDACModelFromDevice(int channelCount) = 0;

    // Repaint requests.
    virtual void refreshConnection() = 0;
    virtual void refreshMainPanel() = 0;
};

}  // namespace vrlgui
