// The selected channels' cards in a vertically scrolling table: n columns for n below 3, else 2
// while the register panel is shown and 3 while it is hidden. Cards are kept per channel and the
// table is laid out again only when the selection or the column count changes.
#pragma once

#include <QScrollArea>

#include <map>
#include <vector>

class QGridLayout;

namespace vrlgui {

class ChannelWidget;
class DacActions;

class ChannelsScreen : public QScrollArea {
    Q_OBJECT

public:
    ChannelsScreen(DacActions& actions, QWidget* parent = nullptr);

    void refresh();

    // Columns for n selected channels.
    static int columnCount(int selected, bool registerViewVisible);

    int columns() const { return columns_; }
    // The card in a cell, or none.
    ChannelWidget* cardAt(int row, int column) const;
    std::vector<ChannelWidget*> cards() const;

private:
    void layOut(const std::vector<int>& selected, int columns);

    DacActions& actions_;
    QWidget* table_;
    QGridLayout* grid_;
    std::map<int, ChannelWidget*> cards_;
    std::vector<int> laidOut_;
    int columns_ = -1;
};

}  // namespace vrlgui
