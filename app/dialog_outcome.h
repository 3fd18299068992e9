// What a dialog does after a click: close with a result, or stay open,
// showing a message and putting the focus on one of its controls.
//
// The dialogs' logic answers a click with a DialogOutcome; the widget that
// shows the dialog carries it out. Texts are Shift_JIS.
#pragma once

#include <string>

#include "platform/window_registry.h"

struct DialogOutcome {
    // IDOK or IDCANCEL: the dialog closes with it. 0: it stays open.
    int result = 0;
    // Shown in a box (caption ERROR_CAPTION, warning icon) when the dialog
    // stays open; empty: nothing is shown.
    std::string message;
    // The control that gets the focus when the dialog stays open; 0: the
    // focus stays where it is.
    int focus = 0;

    static DialogOutcome Close(int result) { return DialogOutcome{result, {}, 0}; }
    static DialogOutcome Stay(std::string message, int focus) { return DialogOutcome{0, std::move(message), focus}; }
    bool Closes() const { return result != 0; }
};

// Shows the outcome's message, when there is one, owned by the window.
void ShowOutcomeMessage(WindowHandle owner, const DialogOutcome& outcome);
