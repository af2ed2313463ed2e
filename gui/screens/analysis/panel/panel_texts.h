#pragma once
// The analysis panel's fixed texts and the choices that follow from the mode: the tabs' labels
// and analyses, the save button's tooltip and the notices.

#include <QString>

#include "gui/backend/analysis/analysis_kind.h"

namespace vrlgui {

inline constexpr int kAnalysisTabCount = 4;

// Appended to the tooltips of the two zoom-mode buttons.
QString zoomHelpText();

// "Time Domain", "Spectral Analysis", "Histogram" or "Linearity Analysis", "Bit Analysis".
QString analysisTabLabel(int index, bool genericSpi);
// codes, fft, histogram or inl, byte; any other index byte.
Analysis analysisOfTab(int index, bool genericSpi);

QString continuousButtonTooltip(bool continuous);
QString saveButtonTooltip(bool continuous, Analysis current, int secondsToSave);

namespace panel_notices {
inline const QString noBoardSingle = QStringLiteral("To acquire data connect to a host and an MCU first");
inline const QString noBoardContinuous = QStringLiteral("To acquire data connect to a host and an Device first");
inline const QString saved = QStringLiteral("Succesfully saved data in Downloads");
inline const QString saveFailed = QStringLiteral("Error when saving data");
inline const QString nothingToSave = QStringLiteral("Nothing was measured to save! No file was written.");
inline const QString recordingFailed = QStringLiteral("Error when saving data: the recording did not complete");
inline const QString exchangeRunning = QStringLiteral("Refused: a data exchange is going on");
inline const QString recordingRunning = QStringLiteral("Refused: a recording is being made");
inline const QString startRefused = QStringLiteral("The acquisition could not be started");
inline const QString stopRefused = QStringLiteral("The continuous acquisition could not be stopped on the board");
}  // namespace panel_notices

}  // namespace vrlgui
