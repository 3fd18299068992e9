/*
 * Checks the table that maps web pages to the fields they show. One test pins its size and its
 * edges, a second walks the lists page by page and holds the templates to their structural rules,
 * and a third covers the digits cut from a field name. Pages and lists are numbered from 1 while
 * the pages array starts at 0, so pages[8] is page 9.
 */
#include "web/page_field_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/command_descriptors.h"

namespace {

TEST(PageFieldMap, HoldsEveryPageAndList) {
    int lists = 0, templates = 0;
    for (int page = 1; page <= PAGE_COUNT; ++page) {
        // Page 9 is an alias of page 1, so its 11 lists are left out; counting them would add
        // those of page 1 twice.
        if (page == 9) continue;
        lists += PageListCount(page);
        for (int l = 1; l <= PageListCount(page); ++l)
            templates += static_cast<int>(PageList(page, l)->templates.size());
    }
    EXPECT_EQ(lists, 195);
    EXPECT_EQ(templates, 670);
    EXPECT_EQ(PageListCount(9), 11);
    EXPECT_EQ(GetPageFieldMap().pages[8].aliasOf, 1);
    EXPECT_EQ(PageList(9, 1)->templates[0].format, "h000");
    EXPECT_EQ(PageListCount(0), 0);
    EXPECT_EQ(PageListCount(28), 0);
    EXPECT_EQ(PageList(1, 12), nullptr);
    EXPECT_TRUE(PageList(22, 1)->templates.empty());
}

TEST(PageFieldMap, TemplatesAreWellFormed) {
    for (int page = 1; page <= PAGE_COUNT; ++page) {
        for (int l = 1; l <= PageListCount(page); ++l) {
            const FieldList& list = *PageList(page, l);
            for (const FieldTemplate& t : list.templates) {
                SCOPED_TRACE(std::to_string(page) + "_" + std::to_string(l) + " " + t.format);
                ASSERT_LE(t.paramCount, FIELD_PARAMETER_LIMIT);
                const size_t blocks = t.IsPaged() ? static_cast<size_t>(t.repeat) : 1;
                // A paged template keeps one block of ranges per repeat: 2 sets of 3 parameters
                // repeated 4 times need 24 ranges, unpaged only 6.
                EXPECT_EQ(t.ranges.size(), static_cast<size_t>(t.setCount * t.paramCount) * blocks);
                EXPECT_EQ(t.source == FieldRangeSource::Fixed, t.paramCount == 0);
                EXPECT_EQ(t.source == FieldRangeSource::Open, t.paramCount > 0 && t.setCount == 0);
                for (const FieldRange& r : t.ranges) EXPECT_LE(r.lo, r.hi);
                // The first paramCount entries of loopOrder must name each parameter index once; a
                // repeated index would leave another parameter without a loop.
                std::vector<int> loop(t.loopOrder, t.loopOrder + t.paramCount), order(t.paramCount);
                for (int k = 0; k < t.paramCount; ++k) order[k] = k;
                EXPECT_TRUE(std::is_permutation(loop.begin(), loop.end(), order.begin()));
                if (t.IsPaged()) {
                    EXPECT_EQ(list.templates.size(), 1u);
                    EXPECT_EQ(t.format.back(), 'd');
                }
                if (page == 27) {
                    EXPECT_EQ(t.repeat, 0);
                }
            }
        }
    }
}

}  // namespace

// Three or four digits right after the h count; two, as in h92, give an empty string.
TEST(PageFieldMapNames, CommandDigitsOfANameOrFormat) {
    const struct {
        const char* name;
        const char* digits;
    } cases[] = {
        {"h001_1", "001"},
        {"h9241n1", "9241"},
        {"h084_%d_%ds", "084"},
        {"h92", ""},
        {"h0a1", ""},
        {"m070_0005", ""},
        {"h", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandDigitsOfName(c.name), c.digits) << c.name;
}
