#pragma once
// One key listener for all charts: Ctrl with "=" or keypad "+" zooms in, Ctrl with "-" or keypad
// "-" zooms out, once per key press (held keys do not repeat) on every visible chart.

#include <QObject>
#include <QPointer>
#include <vector>

#include "gui/backend/charts/zoomable_chart_state.h"

class QKeyEvent;

namespace vrlgui {

class ChartKeyTarget {
public:
    virtual ~ChartKeyTarget() = default;
    virtual bool acceptsChartKeys() const = 0;
    virtual bool chartKey(const ChartKeyEvent& event) = 0;
};

class ChartShortcutDispatcher : public QObject {
    Q_OBJECT

public:
    // Listens to the whole application's key events for its lifetime.
    explicit ChartShortcutDispatcher(QObject* parent = nullptr);
    ~ChartShortcutDispatcher() override;

    void add(ChartKeyTarget* target);
    void remove(ChartKeyTarget* target);

    static ChartKeyEvent translate(const QKeyEvent& event);
    // True when some chart zoomed on the event.
    bool dispatch(const ChartKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Delivery {
        const QEvent* event = nullptr;
        quint64 timestamp = 0;
        int type = 0;
        int key = 0;
        int modifiers = 0;
        bool autoRepeat = false;
        QPointer<QObject> receiver;
    };
    bool travelsOn(const QObject* watched, const Delivery& delivery) const;

    std::vector<ChartKeyTarget*> targets_;
    Delivery last_;
};

}  // namespace vrlgui
