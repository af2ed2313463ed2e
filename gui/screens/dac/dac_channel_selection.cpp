/*
 * Pure functions over the selection vector. Entries read "Channel N", and channelOfPickerText
 * parses N back from an entry's text. The picker therefore relies on the format made by
 * channelText.
 */
#include "gui/screens/dac/dac_channel_selection.h"

#include <QStringList>

#include <algorithm>

#include "gui/backend/results/number_text.h"

namespace vrlgui {

namespace {

QString channelText(int channel) { return QStringLiteral("Channel ") + QString::fromStdString(integerText(channel)); }

bool isSelected(const std::vector<int>& selected, int channel) {
    return std::find(selected.begin(), selected.end(), channel) != selected.end();
}

}  // namespace

std::vector<ChannelPickerItem> channelPickerItems(int channelCount, const std::vector<int>& selected) {
    std::vector<ChannelPickerItem> items;
    for (int channel = 0; channel < channelCount; ++channel) {
        if (!isSelected(selected, channel)) {
            items.push_back({channelText(channel), false});
        }
    }
    // Duplicates in the selection each get a ticked entry.
    for (int channel : selected) {
        items.push_back({channelText(channel), true});
    }
    return items;
}

int channelOfPickerText(const QString& text) {
    // Example: "Channel 12" splits into "Channel" and "12" and gives 12; "Channel" alone, "Channel
    // x" or a number above 1,000,000 gives -1.
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() < 2) {
        return -1;
    }
    const std::optional<std::int64_t> channel = parseInteger(parts[1].toStdString());
    if (!channel || *channel < 0 || *channel > 1'000'000) {
        return -1;
    }
    return static_cast<int>(*channel);
}

void toggleChannel(std::vector<int>& selected, int channel, int channelCount) {
    // A channel that is out of range or already selected falls to removal, so -1 or a stale
    // out-of-range number only strips its occurrences.
    if (channel >= 0 && channel < channelCount && !isSelected(selected, channel)) {
        selected.push_back(channel);
    } else {
        removeChannel(selected, channel);
    }
}

void removeChannel(std::vector<int>& selected, int channel) {
    selected.erase(std::remove(selected.begin(), selected.end(), channel), selected.end());
}

}  // namespace vrlgui
