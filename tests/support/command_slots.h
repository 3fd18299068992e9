// Checks of the handler slot that each command is bound to.
#pragma once

#include <cstdint>
#include <initializer_list>

// Expects every command of the list (decimal numbers: 35 for 035) to select
// `slot`, and the handler registration to have found no problem.
void ExpectCommandsInSlot(uint8_t slot, std::initializer_list<unsigned> commands);
