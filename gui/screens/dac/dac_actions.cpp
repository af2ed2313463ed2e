/*
 * Handles every DAC screen action against the context it was given and an optional error callback.
 * Each change handler first passes through refusedWhileBusy and checks its text with the
 * dac_input_rules functions. It then writes the model, sends the channel's signal to the library
 * and prepares the injection again. Last, it reads back the outputs of the selected channels and
 * asks the home page to refresh the main panel. Rejected input changes nothing and only refreshes
 * the panel. play starts or stops the injection.
 */
#include "gui/screens/dac/dac_actions.h"

#include "gui/backend/app/home_page_controller.h"
#include "gui/backend/dac/dac_model.h"
#include "gui/backend/device/device.h"
#include "gui/backend/facade/generic_comm.h"
#include "gui/backend/metrics/formulas.h"
#include "gui/screens/dac/dac_channel_selection.h"
#include "gui/screens/dac/dac_input_rules.h"

namespace vrlgui {

DacActions::DacActions(DacScreenContext context, ErrorNotice errorNotice)
    : context_(std::move(context)), errorNotice_(std::move(errorNotice)) {}

bool DacActions::busy() const {
    // isDataExchGoingOn is an optional callable; when it is empty, only a running injection counts
    // as busy.
    return context_.dac.injectionRunning || (context_.isDataExchGoingOn && context_.isDataExchGoingOn());
}

double DacActions::maxCode() const { return context_.formulas.getMaxCode(); }

bool DacActions::refusedWhileBusy() {
    // The controls ignore pointer input then; keys and late events still get here.
    if (!busy()) {
        return false;
    }
    if (errorNotice_) {
        // With no callback set, the refusal is silent but still returns true.
        errorNotice_(kDacChangeRefused);
    }
    return true;
}

void DacActions::showStoredValues() {
    // A refused text is not left standing in its field as if it had been taken.
    context_.homePage.refreshMainPanel();
}

void DacActions::prepareAndReadOutputs() {
    // The library sets DeviceInfo.sampleRate only when it accepts the preparation.
    context_.comm.prepareSignalInjection();
    for (int channel : context_.dac.selectedChannels) {
        auto it = context_.dac.channels.find(channel);
        if (it != context_.dac.channels.end()) {
            it->second.outputs = context_.comm.dllComm.getDACChannelOutputs(channel);
        }
    }
}

void DacActions::commitSampleRate(const QString& text) {
    if (refusedWhileBusy()) {
        return;
    }
    // Rejected text leaves requestedSampleRate unchanged.
    const std::optional<int> rate = acceptedSampleRate(text);
    if (!rate) {
        showStoredValues();
        return;
    }
    context_.device.info.requestedSampleRate = *rate;
    prepareAndReadOutputs();
    context_.homePage.refreshMainPanel();
}

void DacActions::toggleChannel(const QString& itemText) {
    if (refusedWhileBusy()) {
        return;
    }
    // Text that does not parse gives -1, which vrlgui::toggleChannel treats as a removal that
    // matches nothing.
    const int channel = channelOfPickerText(itemText);
    std::vector<int>& selected = context_.dac.selectedChannels;
    const std::size_t before = selected.size();
    vrlgui::toggleChannel(selected, channel, context_.device.info.channelCount);
    // A larger selection means the channel was added; a removal or a no-op skips setSignal.
    if (selected.size() > before) {
        // The library holds the channel's setting as its card shows it before the channel plays.
        context_.comm.setSignal(channel);
    }
    prepareAndReadOutputs();
    context_.homePage.refreshMainPanel();
}

void DacActions::removeChannel(int channel) {
    if (refusedWhileBusy()) {
        return;
    }
    vrlgui::removeChannel(context_.dac.selectedChannels, channel);
    prepareAndReadOutputs();
    context_.homePage.refreshMainPanel();
}

void DacActions::changeSignal(int channel, const QString& choice) {
    if (refusedWhileBusy()) {
        return;
    }
    auto it = context_.dac.channels.find(channel);
    if (it == context_.dac.channels.end()) {
        return;  // a channel the part does not have
    }
    // Only the exact text "Sine" selects a sine; an empty or any other choice gives DC.
    it->second.signal = choice == QStringLiteral("Sine") ? Signal::Sine : Signal::DC;
    refreshInjection(channel);
}

void DacActions::commitCode(int channel, DacCodeField field, const QString& text) {
    if (refusedWhileBusy()) {
        return;
    }
    auto it = context_.dac.channels.find(channel);
    // Both an unknown channel and a code outside the allowed range count as rejected input.
    const std::optional<int> code = acceptedCode(text, maxCode());
    if (it == context_.dac.channels.end() || !code) {
        showStoredValues();
        return;
    }
    switch (field) {
        case DacCodeField::dcCode: it->second.dcCode = *code; break;
        case DacCodeField::minCode: it->second.minCode = *code; break;
        case DacCodeField::maxCode: it->second.maxCode = *code; break;
    }
    refreshInjection(channel);
}

void DacActions::commitFrequency(int channel, const QString& text) {
    if (refusedWhileBusy()) {
        return;
    }
    auto it = context_.dac.channels.find(channel);
    const std::optional<int> frequency =
        acceptedFrequency(text, context_.device.info.sampleRate, context_.dac.channelRate);
    if (it == context_.dac.channels.end() || !frequency) {
        showStoredValues();
        return;
    }
    it->second.frequency = *frequency;
    refreshInjection(channel);
}

void DacActions::refreshInjection(int channel) {
    context_.comm.setSignal(channel);
    prepareAndReadOutputs();
    context_.homePage.refreshMainPanel();
}

void DacActions::play() {
    DACModel& dac = context_.dac;
    // Stopping is checked before busy, so stopping is never refused.
    if (dac.injectionRunning) {
        context_.comm.stopSignalInjection();
        dac.injectionRunning = false;  // whatever the library answered
    } else if (busy()) {
        if (errorNotice_) {
            errorNotice_(kDacStartRefused);
        }
        return;
    } else {
        // The running flag follows the library's answer, so a failed start leaves it false.
        dac.injectionRunning = context_.comm.startSignalInjection();
    }
    context_.homePage.refreshMainPanel();
}

}  // namespace vrlgui
