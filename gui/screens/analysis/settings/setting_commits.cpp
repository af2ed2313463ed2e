#include "gui/screens/analysis/settings/setting_commits.h"

#include "gui/backend/settings/settings_controller.h"
#include "gui/backend/settings/settings_model.h"
#include "gui/backend/results/number_text.h"
#include "gui/screens/analysis/settings/analysis_settings_context.h"
#include "gui/screens/analysis/settings/decimal_field.h"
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

void commitVref(const AnalysisSettingsContext& context, DecimalField* field, double volts) {
    if (refuseChangeWhileBusy(context, field, context.settings.vref, volts)) {
        return;
    }
    // Every voltage and LSB of the program divides by the reference or scales by it.
    if (!context.settingsController.setVref(volts)) {
        showSnackBar(field, QString::fromLatin1(volts > 0 ? kVrefTooHighText : kVrefRefusalText), true);
        field->showValue(context.settings.vref);
        return;
    }
    context.repaintMainPanel();
}

QString leakageRefusalText(const QString& name, double kHz, const AnalysisSettingsContext& context) {
    const std::optional<double> limit = context.settings.leakageLimitKHz();
    if (!(kHz > 0) || !limit) return name + QStringLiteral(" should be greater than 0!");
    return name + QStringLiteral(" should be below half the sample rate (") +
           QString::fromStdString(doubleText(*limit)) + QStringLiteral(" kHz)!");
}

namespace {

// A leakage of half the rate or more leaves the FFT no bins: refused where it is typed.
bool refuseUnusableLeakage(const AnalysisSettingsContext& context, DecimalField* field, const QString& name,
                           double stored, double kHz) {
    if (context.settings.isUsableLeakage(kHz)) return false;
    showSnackBar(field, leakageRefusalText(name, kHz, context), true);
    field->showValue(stored);
    return true;
}

}  // namespace

void commitDCLeakage(const AnalysisSettingsContext& context, DecimalField* field, double kHz) {
    if (refuseChangeWhileBusy(context, field, context.settings.dcLeakage, kHz)) {
        return;
    }
    if (refuseUnusableLeakage(context, field, QStringLiteral("DC Leakage"), context.settings.dcLeakage, kHz)) return;
    context.settingsController.setDCLeakage(kHz);
    context.repaintMainPanel();
}

void commitSpectralLeakage(const AnalysisSettingsContext& context, DecimalField* field, double kHz) {
    if (refuseChangeWhileBusy(context, field, context.settings.spectralLeakage, kHz)) {
        return;
    }
    if (refuseUnusableLeakage(context, field, QStringLiteral("Spectral Leakage"), context.settings.spectralLeakage,
                              kHz))
        return;
    context.settingsController.setSpectralLeakage(kHz);
    context.repaintMainPanel();
}

}  // namespace vrlgui
