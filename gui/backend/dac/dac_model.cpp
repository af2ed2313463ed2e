/*
 * Resets a part's DAC channel settings and answers any channel's setting, with a default for an
 * unknown channel.
 */
#include "gui/backend/dac/dac_model.h"

namespace vrlgui {

void DACModel::updateDACModelFromDevice(int channelCount) {
    selectedChannels.clear();
    channels.clear();
    for (int ch = 0; ch < channelCount; ++ch) channels.emplace(ch, DACChannel{});
    // This is set after the clear, so a count of 0 leaves no channels yet still selects channel 0.
    selectedChannels = {0};
    channelRate = 0;
}

DACChannel DACModel::channelOrDefault(int channel) const {
    auto it = channels.find(channel);
    return it != channels.end() ? it->second : DACChannel{};
}

}  // namespace vrlgui
