// The commits that several analysis settings views share. While a data exchange runs each keeps
// the stored setting, and a commit that would change it gets an error notice. A refused value
// gets an error notice and the field shows the value in force again.
#pragma once

#include <QString>

class QWidget;

namespace vrlgui {

struct AnalysisSettingsContext;
class DecimalField;

// Stores a reference voltage above 0 and at most SettingsModel::kMaxVrefVolts.
void commitVref(const AnalysisSettingsContext& context, DecimalField* field, double volts);
// Store a leakage above 0 and below half the active sample rate.
void commitDCLeakage(const AnalysisSettingsContext& context, DecimalField* field, double kHz);
void commitSpectralLeakage(const AnalysisSettingsContext& context, DecimalField* field, double kHz);

// The notice of a refused leakage: "Spectral Leakage should be below half the sample rate
// (0.5 kHz)!", or "... should be greater than 0!" for 0 (or any refusal without a known rate).
QString leakageRefusalText(const QString& name, double kHz, const AnalysisSettingsContext& context);

// Shows the busy refusal and answers true while a data exchange runs.
bool refuseWhileBusy(const AnalysisSettingsContext& context, QWidget* caller);

inline constexpr const char* kVrefRefusalText = "Vref should be greater than 0!";
inline constexpr const char* kVrefTooHighText = "Vref should be at most 100 V!";

}  // namespace vrlgui
