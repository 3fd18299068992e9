// The busy state of a dialog while one of its file operations runs: its
// operation buttons disabled, the Close item of its system menu grayed and
// the wait cursor shown. The logic enters and leaves it; the dialog's widget
// shows it through the view.
#pragma once

#include <functional>

class BusyState {
public:
    // Called with true on entering, false on leaving.
    using View = std::function<void(bool busy)>;

    void SetView(View view) { m_view = std::move(view); }

    // The view, then the wait cursor; nothing when already busy.
    void Enter();
    // The view, then the arrow cursor; nothing when not busy.
    void Leave();
    bool IsBusy() const { return m_busy; }

private:
    View m_view;
    bool m_busy = false;
};

// Enters the busy state for the lifetime of the object, so that every way
// out of an operation leaves it; Leave ends it earlier.
class BusyScope {
public:
    explicit BusyScope(BusyState& state) : m_state(state) { m_state.Enter(); }
    ~BusyScope() { m_state.Leave(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    void Leave() { m_state.Leave(); }

private:
    BusyState& m_state;
};
