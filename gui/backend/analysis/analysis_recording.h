#pragma once

#include "gui/backend/analysis/analysis_model.h"
#include "gui/backend/binding/binding_models.h"

namespace vrlgui {

// The recording of AnalysisModel as the binding's code reader fills it.
class AnalysisRecording : public BindingRecording {
public:
    explicit AnalysisRecording(AnalysisModel& model) : model_(model) {}
    std::vector<int>& savedCodes() override { return model_.savedCodes; }
    void saveResultCallback(bool complete) override {
        if (model_.saveResultCallback) model_.saveResultCallback(complete);
    }

private:
    AnalysisModel& model_;
};

}  // namespace vrlgui
