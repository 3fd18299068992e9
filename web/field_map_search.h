// The search that finds the ranges of the field-map templates whose ranges
// are not written into the data by hand, and the writer of the data file.
//
// A data-field number ("n%d") runs from 1 to the command's data-field count;
// on page 27 the first parameter is the query number (range 0-0). Every other
// parameter of an "h" name takes the values of its conversion's width whose
// show the console accepts (the page data reads a value from its reply): all
// combinations are tried, and each run of accepted values with the same
// accepted values of the later parameters makes one range. The parameters of
// a web item take the values that the item table resolves. A template whose
// command has no show yet gets no ranges, and its fields do not appear.
//
// The search runs commands on terminal 249 of the current image; the writer
// restores every byte of the image after each template.
#pragma once

#include <ostream>
#include <vector>

#include "web/page_field_map.h"

struct RangeSearchResult {
    FieldRangeSource source = FieldRangeSource::Open;  // Found, or Open when nothing was found
    std::vector<FieldRange> ranges;                    // paramCount per set
};

// Searches the ranges of template `t` of page `page`.
RangeSearchResult SearchTemplateRanges(int page, const FieldTemplate& t);

// Writes the field map as the text of web/field_map.def. Given and fixed
// templates stand as they are; every other one is searched again.
void WriteFieldMapDef(std::ostream& out);
