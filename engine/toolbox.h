// The operations once gathered here now live in headers of their own topic:
// decimal numbers, the set-B code tables, the field counts of a command, the
// numberings, the port records, the unit status fields, the hardware model
// and the phone-book attribute entries. This header includes them all, so
// that files which include it keep building; new code includes the header of
// the topic it needs.
#pragma once

#include "engine/attribute_entries.h"
#include "engine/code_tables.h"
#include "engine/codecs.h"
#include "engine/command_descriptors.h"
#include "engine/decimal_numbers.h"
#include "engine/line_buffers.h"
#include "engine/numbering.h"
#include "engine/port_records.h"
#include "engine/slot_queries.h"
