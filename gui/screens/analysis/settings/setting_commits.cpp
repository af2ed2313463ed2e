#include "gui/screens/analysis/settings/setting_commits.h"

#include "gui/backend/settings/settings_controller.h"
#include "gui/backend/settings/settings_model.h"
#include "gui/screens/analysis/settings/analysis_settings_context.h"
#include "gui/screens/controls/notice_bar.h"

namespace vrlgui {

bool refuseWhileBusy(const AnalysisSettingsContext& context, QWidget* caller) {
    if (!context.dataExchangeGoingOn()) {
        return false;
    }
    showSnackBar(caller, QString::fromLatin1(kBusyRefusalText), true);
    return true;
}

namespace {

// A field commits on every focus loss, also when the panel is disabled for an exchange; only a
// real change is refused with a notice then.
bool refuseChangeWhileBusy(const AnalysisSettingsContext& context, QWidget* caller, double stored, double value) {
    if (!context.dataExchangeGoingOn()) {
        return false;
    }
    if (value != stored) {
        showSnackBar(caller, QString::fromLatin1(kBusyRefusalText), true);
    }
    return true;
}

}  // namespace

void commitVref(const AnalysisSettingsContext& context, QWidget* caller, double volts) {
    if (refuseChangeWhileBusy(context, caller, context.settings.vref, volts)) {
        return;
    }
    // Every voltage and LSB of the program divides by the reference or scales by it.
    if (!(volts > 0)) {
        showSnackBar(caller, QString::fromLatin1(kVrefRefusalText), true);
        return;
    }
    context.settingsController.setVref(volts);
    context.repaintMainPanel();
}

void commitDCLeakage(const AnalysisSettingsContext& context, QWidget* caller, double kHz) {
    if (refuseChangeWhileBusy(context, caller, context.settings.dcLeakage, kHz)) {
        return;
    }
    context.settingsController.setDCLeakage(kHz);
    context.repaintMainPanel();
}

void commitSpectralLeakage(const AnalysisSettingsContext& context, QWidget* caller, double kHz) {
    if (refuseChangeWhileBusy(context, caller, context.settings.spectralLeakage, kHz)) {
        return;
    }
    context.settingsController.setSpectralLeakage(kHz);
    context.repaintMainPanel();
}

}  // namespace vrlgui
