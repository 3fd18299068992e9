/*
 * Checks that the range search, given a page and a template, arrives at the ranges and the source
 * that the field map's table stores. A sample of templates is compared with the table, and
 * templates built by hand cover the ranges that depend on the page.
 */
#include "web/field_map_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/image_fixture.h"
#include "web/page_field_map.h"

namespace {

class FieldMapSearch : public ImageTest {};

TEST_F(FieldMapSearch, FindsTheDataUnchanged) {
    const struct {
        int page, list;
        const char* format;
    } cases[] = {
        {1, 1, "h001_%d"},     {4, 11, "h332_%02dsn%d"},    {10, 1, "h9200_%d_%02d"},
        {10, 5, "h9241n%d"},   {13, 6, "h9319_%d_%02d_%d"}, {26, 10, "m045_%dn%d_%d"},
        {27, 11, "m059_%03d"}, {1, 1, "h003_%02d"},         {1, 2, "h011_%02d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const FieldList* list = PageList(c.page, c.list);
        ASSERT_NE(list, nullptr);
        auto t = std::find_if(list->templates.begin(), list->templates.end(),
                              [&](const FieldTemplate& x) { return x.format == c.format; });
        // Stops here when the table no longer has the format, since the end iterator must not be
        // dereferenced below.
        ASSERT_NE(t, list->templates.end());
        RangeSearchResult found = SearchTemplateRanges(c.page, *t);
        EXPECT_EQ(found.source, t->source);
        EXPECT_EQ(found.ranges, t->ranges);
    }
}

TEST_F(FieldMapSearch, GivesDataFieldsAndTheQueryTheirFixedRanges) {
    // Its ranges stay empty, so the expected values must come from the search itself.
    FieldTemplate t;
    t.format = "h9241n%d";
    t.paramCount = 1;
    RangeSearchResult found = SearchTemplateRanges(10, t);
    EXPECT_EQ(found.ranges, (std::vector<FieldRange>{{1, 5}}));
    // On page 27 the first parameter is the query number.
    t.format = "m059_%03d";
    // The same template on two pages: only the page number makes the difference.
    EXPECT_EQ(SearchTemplateRanges(27, t).ranges, (std::vector<FieldRange>{{0, 0}}));
    EXPECT_EQ(SearchTemplateRanges(26, t).source, FieldRangeSource::Found);
}

}  // namespace
