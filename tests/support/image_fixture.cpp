/*
 * Gives the fixture's reset its body by handing it to the start-state helper.
 */
#include "tests/support/image_fixture.h"

#include "tests/support/start_state.h"

void ResetImageForTest() { ResetToStartState(); }
