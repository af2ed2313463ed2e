/*
 * Maps a tab index and the generic-SPI mode to the tab's label and its analysis, and builds the
 * toolbar tooltips from the acquisition state. Both switches send every index other than 0, 1 and
 * 2, negative ones included, to the bit analysis, so a tab's label and analysis always agree.
 */
#include "gui/screens/analysis/panel/panel_texts.h"

#include "gui/backend/results/number_text.h"

namespace vrlgui {

QString zoomHelpText() {
    return QStringLiteral(
        "To zoom in dbl click with the left button and keep it pressed spanning the area to be zoomed, after "
        "that release the button! \nZoom in method 2: click where the center of zooming should be done and then "
        "press CTRL+. \nTo zoom out right click, or CTRL-. \nTo restore original view double left click!");
}

QString analysisTabLabel(int index, bool genericSpi) {
    switch (index) {
        case 0: return QStringLiteral("Time Domain");
        case 1: return QStringLiteral("Spectral Analysis");
        case 2: return genericSpi ? QStringLiteral("Histogram") : QStringLiteral("Linearity Analysis");
        default: return QStringLiteral("Bit Analysis");
    }
}

Analysis analysisOfTab(int index, bool genericSpi) {
    switch (index) {
        case 0: return Analysis::codes;
        case 1: return Analysis::fft;
        case 2: return genericSpi ? Analysis::histogram : Analysis::inl;
        default: return Analysis::byte;
    }
}

QString continuousButtonTooltip(bool continuous) {
    return continuous ? QStringLiteral("Stop continuous acquisition") : QStringLiteral("Start continuous acquisition");
}

// With continuous acquisition on, only the codes analysis saves a span of seconds, for example 5
// gives "Save 5 seconds of data"; every other analysis saves one processed sample. With it off,
// every save is a single shot.
QString saveButtonTooltip(bool continuous, Analysis current, int secondsToSave) {
    if (continuous) {
        if (current == Analysis::codes) {
            return QStringLiteral("Save ") + QString::fromStdString(integerText(secondsToSave)) +
                   QStringLiteral(" seconds of data");
        }
        return QStringLiteral("Save one sample of processed data");
    }
    return current == Analysis::codes ? QStringLiteral("Save single shot data")
                                      : QStringLiteral("Save single shot processed data");
}

}  // namespace vrlgui
