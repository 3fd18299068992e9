/*
 * Zeroes the image before the cold start, since zeroing afterwards would wipe the factory values.
 */
#include "tests/support/start_state.h"

#include "engine/cold_start.h"
#include "engine/system_image.h"
#include "testing/process_state.h"

void ResetToStartState() {
    ZeroSystemDataImage();
    ColdStartImage();
    ResetProcessState();
}
