#pragma once
// The two result files the analysis panel writes into Downloads: a continuous recording (one code
// per row) and one analysis result (its CSV text). They read nothing but their arguments, the
// clock and the saver, so they can run in a background worker.

#include <QString>

#include <string>
#include <vector>

#include "gui/backend/analysis/analysis_kind.h"
#include "gui/backend/results/downloads_file.h"

namespace vrlgui {

// "Continuous_acq_" + sampleCount / 1000 + "kSamples_" + stamp.
QString recordingFileName(int sampleCount, const QString& stamp);
// "DataProcessing_" + analysis name + "_" + for INL sampleCount / 1000000 + "MSamples_", for the
// others sampleCount / 1000 + "kSamples_", then the stamp.
QString resultFileName(int sampleCount, Analysis analysis, const QString& stamp);

// One code per row, CR LF after every row; true once the file is saved. An unset saver or clock
// takes the standard one.
bool downloadCSVFromList(const std::vector<int>& codes, int sampleCount, const SaveToDownloads& save,
                         const UtcClock& clock);
// The text as UTF-8 bytes; true once the file is saved.
bool downloadCSVFromString(int sampleCount, Analysis analysis, const std::string& text, const SaveToDownloads& save,
                           const UtcClock& clock);

}  // namespace vrlgui
