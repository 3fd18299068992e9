#include "tests/support/start_state.h"

#include "engine/cold_start.h"
#include "engine/console.h"
#include "engine/system_image.h"
#include "phonebook/call_history.h"
#include "phonebook/key_data.h"
#include "phonebook/speed_dial.h"

void ResetToStartState() {
    ZeroSystemDataImage();
    ColdStartImage();
    ClearUnitWindow();
    ResetSpeedDialState();
    ClearCallHistory();
    ResetKeyLockFlags();
}
