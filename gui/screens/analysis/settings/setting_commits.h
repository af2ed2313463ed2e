// The commits that several analysis settings views share. Each refuses with an error notice
// while a data exchange runs and leaves the stored setting as it was.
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
