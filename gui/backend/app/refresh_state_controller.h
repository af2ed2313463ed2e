// Whether a repaint was asked for, and the four ways the back end asks for one. Controllers only
// mark changes here; the refresh tick repaints.
#pragma once

#include <functional>
#include <utility>

namespace vrlgui {

// A repaint request that does nothing while nobody answers it, so requests made before the home
// page controller exists, or after it is gone, are dropped without error.
class RefreshRequest {
public:
    RefreshRequest& operator=(std::function<void()> handler) {
        handler_ = std::move(handler);
        return *this;
    }
    void operator()() const {
        if (handler_) handler_();
    }
    bool isSet() const { return static_cast<bool>(handler_); }
    void reset() { handler_ = nullptr; }

private:
    std::function<void()> handler_;
};

class RefreshStateController {
public:
    bool changed = false;  // a repaint was requested
    bool pending = false;  // a repaint is being issued

    RefreshRequest onRefreshConnection;
    RefreshRequest onRefreshMainPanel;
    RefreshRequest onRefreshPlot;
    RefreshRequest onRefreshRegisters;

    void markasPendingChange() { pending = true; }
    void markAsUnChanged() {
        changed = false;
        pending = false;
    }
};

}  // namespace vrlgui
