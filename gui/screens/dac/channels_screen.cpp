/*
 * Shows one ChannelWidget card for each selected channel, in a grid inside this scroll area.
 * refresh reads the selection and the register-view flag from the DacActions context and works out
 * the column count. It lays the grid out again only when either differs from the last layout, then
 * refreshes every card. layOut deletes the cards of channels that are no longer selected, keeps
 * the rest and places them row by row. cardAt and cards read the result back.
 */
#include "gui/screens/dac/channels_screen.h"

#include <QGridLayout>

#include <algorithm>
#include <set>

#include "gui/backend/app/app_colors.h"
#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/dac/dac_model.h"
#include "gui/screens/dac/channel_widget.h"
#include "gui/screens/dac/dac_actions.h"

namespace vrlgui {

ChannelsScreen::ChannelsScreen(DacActions& actions, QWidget* parent)
    : QScrollArea(parent), actions_(actions), table_(new QWidget), grid_(new QGridLayout(table_)) {
    setObjectName(QStringLiteral("channelsScreen"));
    setAccessibleName(QStringLiteral("Channels"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    table_->setObjectName(QStringLiteral("channelsTable"));
    grid_->setContentsMargins(6, 6, 6, 6);
    grid_->setSpacing(8);
    grid_->setAlignment(Qt::AlignTop);
    setWidget(table_);
    viewport()->setAutoFillBackground(false);
    table_->setAutoFillBackground(false);
    refresh();
}

// Worked values: 0 selected gives 0 columns, 1 gives 1 and 2 gives 2; 5 selected give 2 with the
// register view shown and 3 without it.
int ChannelsScreen::columnCount(int selected, bool registerViewVisible) {
    if (selected < 3) {
        return selected;
    }
    return registerViewVisible ? 2 : 3;
}

void ChannelsScreen::refresh() {
    const DacScreenContext& context = actions_.context();
    const std::vector<int>& selected = context.dac.selectedChannels;
    // With nothing selected the count is 0, and layOut then places no card, so it never divides by
    // zero.
    const int columns = columnCount(static_cast<int>(selected.size()), context.homePage.registerViewVisible);
    // laidOut_ starts empty and columns_ starts at -1, which no computed count equals, so the
    // first refresh always lays out.
    if (selected != laidOut_ || columns != columns_) {
        layOut(selected, columns);
    }
    for (const auto& [channel, card] : cards_) {
        card->refresh();
    }
}

void ChannelsScreen::layOut(const std::vector<int>& selected, int columns) {
    // Cards of channels no longer selected go; a channel picked twice gets one card.
    const std::set<int> wanted(selected.begin(), selected.end());
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (wanted.count(it->first) == 0) {
            delete it->second;
            it = cards_.erase(it);
        } else {
            ++it;
        }
    }
    // takeAt only detaches layout items; the kept cards are not deleted here and are added again
    // below.
    while (grid_->count() > 0) {
        delete grid_->takeAt(0);
    }
    // Clears the stretch of the previous column count; the initial -1 is clamped so nothing is
    // touched on the first layout.
    for (int c = 0; c < std::max(columns_, 0); ++c) {
        grid_->setColumnStretch(c, 0);
    }
    std::set<int> placed;
    int position = 0;
    for (int channel : selected) {
        if (!placed.insert(channel).second) {
            continue;
        }
        // operator[] inserts a null entry for a channel with no card yet, which the next lines
        // fill.
        ChannelWidget*& card = cards_[channel];
        if (card == nullptr) {
            card = new ChannelWidget(
                actions_, channel, [this, channel] { actions_.removeChannel(channel); }, table_);
        }
        // Row-major placement: with 3 columns, the fifth card (position 4) goes to row 1, column
        // 1.
        grid_->addWidget(card, position / columns, position % columns);
        card->show();  // a layout shows a new child only later
        ++position;
    }
    for (int c = 0; c < columns; ++c) {
        grid_->setColumnStretch(c, 1);
    }
    laidOut_ = selected;
    columns_ = columns;
}

ChannelWidget* ChannelsScreen::cardAt(int row, int column) const {
    QLayoutItem* item = grid_->itemAtPosition(row, column);
    return item != nullptr ? qobject_cast<ChannelWidget*>(item->widget()) : nullptr;
}

std::vector<ChannelWidget*> ChannelsScreen::cards() const {
    std::vector<ChannelWidget*> all;
    for (const auto& [channel, card] : cards_) {
        all.push_back(card);
    }
    return all;
}

}  // namespace vrlgui
