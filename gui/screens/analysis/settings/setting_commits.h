// The commits that several analysis settings views share. While a data exchange runs each keeps
// the stored setting, and a commit that would change it gets an error notice.
#pragma once

class QWidget;

namespace vrlgui {

struct AnalysisSettingsContext;

// Stores a reference voltage above 0; 0 is refused with an error notice.
void commitVref(const AnalysisSettingsContext& context, QWidget* caller, double volts);
void commitDCLeakage(const AnalysisSettingsContext& context, QWidget* caller, double kHz);
void commitSpectralLeakage(const AnalysisSettingsContext& context, QWidget* caller, double kHz);

// Shows the busy refusal and answers true while a data exchange runs.
bool refuseWhileBusy(const AnalysisSettingsContext& context, QWidget* caller);

inline constexpr const char* kVrefRefusalText = "Vref should be greater than 0!";

}  // namespace vrlgui
