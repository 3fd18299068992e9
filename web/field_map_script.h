// The page folder's script common/fieldmap.js: the field map as JavaScript
// data, so that the pages name their fields as the page data scripts do.
#pragma once

#include <ostream>

// Writes the script: pbxFieldMap["page"] is the array of the page's lists,
// each {shown, templates}, each template {format, sets, params, repeat, loop,
// ranges} with the ranges as [lo, hi, lo, hi, ...]; then pbxCommandFields,
// the layout of every command that the map names ("h" formats): its address
// field count, whether its data takes A-F, and each data field's fewest and
// most digits, as the posted-form bridge and the console read them.
void WriteFieldMapScript(std::ostream& out);
