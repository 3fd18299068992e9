// The start state that every test and every console-probe session begins
// from: the whole image zeroed and then brought to its factory state, and
// every global outside the image back to its start value (ResetProcessState).
#pragma once

void ResetToStartState();
