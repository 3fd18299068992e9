// The local date and time that the files stamp into their header records.
//
// Normally the system's local time; a test can set a fixed time so that
// written files can be compared byte for byte.
#pragma once

#include <optional>

#include "platform/scoped_seam.h"

struct LocalDateTime {
    int year;    // four digits
    int month;   // 1-12
    int day;     // 1-31
    int hour;    // 0-23
    int minute;  // 0-59
    int second;  // 0-59
};

// The current local time, or the time that was set.
LocalDateTime LocalNow();

// From now on LocalNow answers `fixed`.
void SetLocalClock(const LocalDateTime& fixed);

// LocalNow follows the system clock again.
void ResetLocalClock();

// Sets the fixed time (none: the system clock) and answers the setting it
// replaced.
std::optional<LocalDateTime> SetFixedLocalClock(std::optional<LocalDateTime> fixed);

// Fixes the time for the lifetime of the object, then puts the previous
// setting back.
using ScopedLocalClock = ScopedSeam<std::optional<LocalDateTime>, SetFixedLocalClock>;
