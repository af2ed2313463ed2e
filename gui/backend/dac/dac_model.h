#pragma once

#include <map>
#include <vector>

namespace vrlgui {

// Waveform a DAC channel injects; the values are the library's signal indexes.
enum class Signal { Sine = 0, DC = 1 };

// One output channel's signal setting.
struct DACChannel {
    int minCode = 0;
    int maxCode = 0;
    int dcCode = 0;
    Signal signal = Signal::DC;
    int frequency = 10;
    std::vector<int> outputs;  // codes read back from the library for the plot
};

// Signal settings of a DAC part's channels and the channels the DAC screens work on.
class DACModel {
public:
    bool injectionRunning = false;
    std::vector<int> selectedChannels{0};
    std::map<int, DACChannel> channels{{0, DACChannel{}}};
    // Samples per second of each sine channel in the last preparation the library accepted (its
    // total rate shared among them); 0 before one. A channel's outputs play at this rate.
    int channelRate = 0;

    // One default channel for each of 0 .. channelCount - 1 (Device.info.channelCount of the
    // selected DAC part), the selection back to channel 0, nothing prepared.
    void updateDACModelFromDevice(int channelCount);

    // The channel's setting, or the default setting when the map has none.
    DACChannel channelOrDefault(int channel) const;
};

}  // namespace vrlgui
