// The DAC screens' handlers: the sample rate, the channel selection, each channel's signal and
// the play button. Every change goes to the library at once and asks for a main-panel repaint;
// a change of the channel set prepares the injection again, so Play drives the cards on show.
// While the injection or another data exchange runs, everything but stopping the injection is
// refused with an error notice.
#pragma once

#include <QString>

#include <functional>

#include "gui/screens/dac/dac_screen_context.h"

namespace vrlgui {

enum class DacCodeField { dcCode, minCode, maxCode };

inline const QString kDacChangeRefused = QStringLiteral("Change failed! Data exchange is going on.");
inline const QString kDacStartRefused = QStringLiteral("Start failed! Data exchange is going on.");

class DacActions {
public:
    using ErrorNotice = std::function<void(const QString&)>;

    DacActions(DacScreenContext context, ErrorNotice errorNotice);

    // True while only the play button may act.
    bool busy() const;
    double maxCode() const;

    void commitSampleRate(const QString& text);
    void toggleChannel(const QString& itemText);
    void removeChannel(int channel);
    void changeSignal(int channel, const QString& choice);
    void commitCode(int channel, DacCodeField field, const QString& text);
    void commitFrequency(int channel, const QString& text);
    // The channel's signal to the library, the injection prepared again, the outputs read back.
    void refreshInjection(int channel);
    void play();

    const DacScreenContext& context() const { return context_; }

private:
    bool refusedWhileBusy();
    void showStoredValues();
    void prepareAndReadOutputs();

    DacScreenContext context_;
    ErrorNotice errorNotice_;
};

}  // namespace vrlgui
