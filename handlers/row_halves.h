// The set and show halves of a slot that serves its commands from a table of
// rows, one row per subKind: the row of the running command goes to the
// row handler; a subKind without a row is refused.
#pragma once

#include <cstdint>

#include "handlers/handler_frame.h"
#include "handlers/range_forms.h"

template <const auto& Rows, auto Handle>
uint8_t RowHalf(TerminalLine& line) {
    const auto* row = RowOfRunningCommand(Rows);
    return row != nullptr ? Handle(line, *row) : HANDLER_BAD_INPUT;
}
