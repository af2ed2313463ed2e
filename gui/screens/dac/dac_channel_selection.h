// The channel picker's entries and what choosing one does to the selection.
#pragma once

#include <QString>

#include <vector>

namespace vrlgui {

struct ChannelPickerItem {
    QString text;  // "Channel " and the number
    bool ticked = false;
};

// First the unselected channels 0 .. channelCount - 1 in ascending order, unticked, then the
// selected ones in their selection order, ticked.
std::vector<ChannelPickerItem> channelPickerItems(int channelCount, const std::vector<int>& selected);

// The channel an entry's text names: its second blank-separated word as a whole number, else -1.
int channelOfPickerText(const QString& text);

// An unselected channel of 0 .. channelCount - 1 is appended; any other channel has every
// occurrence removed.
void toggleChannel(std::vector<int>& selected, int channel, int channelCount);

// Every occurrence of the channel removed.
void removeChannel(std::vector<int>& selected, int channel);

}  // namespace vrlgui
