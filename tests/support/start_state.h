// The start state that every test and every console-probe session begins
// from: the whole image zeroed and then brought to its factory state, and the
// phone-book layer's own state emptied.
#pragma once

void ResetToStartState();
