#include <algorithm>
#include <cstring>
#include <vector>
#include <set>
#include <string>

#include "engine/system_image.h"
#include "tests/support/image_fixture.h"

#if PBX_IMAGE_GUARDS
#include <sanitizer/asan_interface.h>
#endif

namespace {

const uint8_t* ImageBytes() { return reinterpret_cast<const uint8_t*>(&g_image); }

TEST(BlockDirectoryTest, TypesSizesAndTwins) {
    ASSERT_EQ(BlockDirectory.size(), 181u);

    // Type ranges cover 0..180 in order, without gaps.
    int next = 0;
    for (const auto& r : BlockTypeRanges) {
        EXPECT_EQ(r.first, next);
        next = r.first + r.count;
    }
    EXPECT_EQ(next, 181);

    const uint64_t expectedSums[4] = {90140, 100470, 2784396, 64};
    for (int t = 0; t < 4; ++t) {
        uint64_t sum = 0;
        for (int e = BlockTypeRanges[t].first; e < BlockTypeRanges[t].first + BlockTypeRanges[t].count; ++e) {
            EXPECT_EQ(BlockTypeOfEntry(e), t) << e;
            sum += BlockDirectory[e].length;
        }
        EXPECT_EQ(sum, expectedSums[t]) << "type " << t;
    }
    EXPECT_EQ(BlockTypeOfEntry(-1), -1);
    EXPECT_EQ(BlockTypeOfEntry(181), -1);

    for (int e = 0; e < 181; ++e) {
        const auto& d = BlockDirectory[e];
        EXPECT_EQ(uint64_t(d.recordCount) * d.recordSize, d.length) << d.name;
        EXPECT_LE(d.offset + d.length, sizeof g_image) << d.name;
    }

    // The three twin entries name the area of the entry before them.
    const std::set<int> twins = {120, 160, 180};
    for (int e : twins) {
        EXPECT_EQ(BlockDirectory[e].offset, BlockDirectory[e - 1].offset);
        EXPECT_EQ(BlockDirectory[e].length, BlockDirectory[e - 1].length);
    }
    // No other two entries share bytes.
    for (int a = 0; a < 181; ++a) {
        for (int b = a + 1; b < 181; ++b) {
            if (twins.count(b) && b == a + 1) continue;
            const auto& x = BlockDirectory[a];
            const auto& y = BlockDirectory[b];
            const bool overlap = x.offset < y.offset + y.length && y.offset < x.offset + x.length;
            EXPECT_FALSE(overlap) << x.name << " / " << y.name;
        }
    }
}

// Each named entry's length is the size of the area of that name.
TEST(BlockDirectoryTest, LengthsMatchTheirAreas) {
    struct Case {
        int entry;
        const char* name;
        const void* area;
        size_t size;
    };
    const Case cases[] = {
        {0, "ImageStateMarker", ImageStateMarker, sizeof ImageStateMarker},
        {1, "PortTable52", PortTable52, 248 * 52},
        {16, "ShortNumberTable", ShortNumberTable, sizeof ShortNumberTable + sizeof PairNumberTable},
        {17, "ExtensionNumberTable", ExtensionNumberTable, 248 * 8},
        {119, "TelephoneTable16", TelephoneTable16, 248 * 16},
        {120, "TelephoneTable16", TelephoneTable16, 248 * 16},
        {158, "OptionBlock158", OptionBlock158, 4624},
        {161, "g_speedDialMemoryMode", g_speedDialMemoryMode, 1},
        {170, "PhoneBookImage", g_phoneBook, 2670832},
        {177, "TelephoneKeyTable", TelephoneKeyTable, 128 * 423},
        {179, "SlotCardTableA", SlotCardTableA, 32},
        {180, "SlotCardTableA", SlotCardTableA, 32},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(BlockDirectory[c.entry].name), c.name);
        EXPECT_EQ(BlockArea(c.entry), static_cast<const uint8_t*>(c.area)) << c.name;
        EXPECT_EQ(BlockDirectory[c.entry].length, c.size) << c.name;
    }
    // The two number tables of entry 16 follow each other inside it.
    EXPECT_EQ(sizeof ShortNumberTable, 104u);
    EXPECT_EQ(PairNumberTable, ShortNumberTable + 104);
}

TEST(SystemImageTest, LooseAreaSizes) {
    EXPECT_EQ(sizeof TerminalLines, 249u * 80);
    EXPECT_EQ(sizeof KeyInputBlock, 2u * 474);
    EXPECT_EQ(sizeof g_phoneBookWorking, 2670832u);
    EXPECT_EQ(sizeof g_phoneBookStaging, 2670832u);
    EXPECT_EQ(sizeof SpeedDialAttributeTable, 10000u * 56);
    EXPECT_EQ(sizeof g_dataRecords, 73000u * 192);
    EXPECT_EQ(sizeof LooseGroupBytesH, 31u);
    // Areas that a handler addresses past their records.
    EXPECT_EQ(sizeof LooseOptionBytesF, 48u);
    EXPECT_EQ(sizeof PortWordTable4, 248u * 4 + 1);
    EXPECT_EQ(sizeof PortTable1, 249u);
}

// Each record view starts at its own area and its records end where the
// area does, but for a loose area's bytes after its records: a view bound to
// the wrong area, or of the wrong shape, shows here.
TEST(RecordViewTest, EachViewCoversItsArea) {
    struct Case {
        const char* name;
        const RecordView& view;
        const uint8_t* area;
        size_t bytes;
        size_t extra;
    };
    const Case cases[] = {
#define IMAGE_BLOCK(entry, name, n, size) {#name, records::name, g_image.name, sizeof g_image.name, 0},
#define IMAGE_BLOCK2(entry, nameA, nA, sizeA, nameB, nB, sizeB)       \
    {#nameA, records::nameA, g_image.nameA, sizeof g_image.nameA, 0}, \
        {#nameB, records::nameB, g_image.nameB, sizeof g_image.nameB, 0},
#define IMAGE_TWIN(entry, name)
#define IMAGE_LOOSE(name, n, size, extra) {#name, records::name, g_image.name, sizeof g_image.name, extra},
#define IMAGE_LOOSE_TYPED(type, name, count)
#define IMAGE_SCALAR(type, name)
#include "engine/image_areas.def"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.view[0], c.area) << c.name;
        EXPECT_EQ(c.view[c.view.Count() - 1] + c.view.Size() + c.extra, c.area + c.bytes) << c.name;
    }
}

// A record past the last one, or a byte past a record's size, is refused in
// the test build rather than read from the next record or area.
TEST(RecordViewDeathTest, AnIndexPastTheRecordsIsRefused) {
#ifdef NDEBUG
    GTEST_SKIP() << "the checks exist only in debug builds";
#else
    EXPECT_DEATH(records::PortTable52[248], "record outside its area");
    EXPECT_DEATH(records::ExtensionIndexLinks.Byte(0, 500), "offset outside its record");
#endif
}

TEST(SystemImageTest, TerminalNumbers) {
    EXPECT_EQ(TerminalLineOf(0), nullptr);
    EXPECT_EQ(TerminalLineOf(250), nullptr);
    EXPECT_EQ(TerminalLineOf(1), &TerminalLines[0]);
    EXPECT_EQ(TerminalLineOf(249), &TerminalLines[248]);
}

// Filling the image with 0xFF and clearing the blocks of types 0-2 through the
// directory must clear exactly those bytes: this catches overlaps and wrong
// lengths at once.
TEST_F(ImageTest, ClearingTypesZeroToTwoTouchesOnlyTheirBytes) {
    {
        ImageGuardsLifted lifted;
        std::memset(static_cast<void*>(&g_image), 0xFF, sizeof g_image);
    }
    std::vector<bool> cleared(sizeof g_image, false);
    for (int e = 0; e < BlockTypeRanges[3].first; ++e) {
        std::memset(BlockArea(e), 0, BlockDirectory[e].length);
        for (size_t i = 0; i < BlockDirectory[e].length; ++i) cleared[BlockDirectory[e].offset + i] = true;
    }
    ImageGuardsLifted lifted;
    const uint8_t* bytes = ImageBytes();
    size_t clearedCount = 0;
    for (size_t i = 0; i < sizeof g_image; ++i) {
        ASSERT_EQ(bytes[i], cleared[i] ? 0 : 0xFF) << "offset " << i;
        clearedCount += cleared[i];
    }
    // Twins are counted once: 90,140 + 100,470 - 3,968 + 2,784,396 - 4.
    EXPECT_EQ(clearedCount, 90140u + 100470 - 3968 + 2784396 - 4);
    for (size_t i = 0; i < 32; ++i) EXPECT_EQ(SlotCardTableA[i], 0xFF);
    EXPECT_EQ(g_phoneBookWorking[0], 0xFF);
    EXPECT_EQ(TerminalLines[0].state, 0xFF);
}

TEST_F(ImageTest, ZeroingClearsEveryByte) {
    ImageGuardsLifted lifted;
    std::memset(static_cast<void*>(&g_image), 0x5A, sizeof g_image);
    ZeroSystemDataImage();
    const uint8_t* bytes = ImageBytes();
    for (size_t i = 0; i < sizeof g_image; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

// The fixture's reset brings a dirtied image back to the same start state.
TEST_F(ImageTest, ResetRestoresTheStartState) {
    std::vector<uint8_t> start;
    {
        ImageGuardsLifted lifted;
        start.assign(ImageBytes(), ImageBytes() + sizeof g_image);
        std::memset(static_cast<void*>(&g_image), 0x5A, sizeof g_image);
    }
    ResetImageForTest();
    ImageGuardsLifted lifted;
    EXPECT_TRUE(std::equal(start.begin(), start.end(), ImageBytes()));
}

// In the sanitizer build every area is followed by poisoned bytes, so that an
// access running out of one area into the next is reported; the areas
// themselves stay open, and the two tables of entry 16 stay together.
TEST(SystemImageTest, EveryAreaEndsInAGuard) {
#if !PBX_IMAGE_GUARDS
    GTEST_SKIP() << "guards exist only with AddressSanitizer";
#else
    ASSERT_GT(ImageAreaSpans().size(), 250u);
    for (const ImageAreaSpan& a : ImageAreaSpans()) {
        uint8_t* start = reinterpret_cast<uint8_t*>(&g_image) + a.offset;
        EXPECT_EQ(__asan_region_is_poisoned(start, a.size), nullptr) << a.name;
        EXPECT_TRUE(__asan_address_is_poisoned(start + a.size)) << a.name;
    }
    const uint8_t* end = PortTable52 + sizeof PortTable52;
    {
        ImageGuardsLifted lifted;
        ImageGuardsLifted nested;
        EXPECT_FALSE(__asan_address_is_poisoned(end));
    }
    EXPECT_TRUE(__asan_address_is_poisoned(end));
#endif
}

TEST(SystemImageDeathTest, AnOverrunIntoTheNextAreaIsReported) {
#if !PBX_IMAGE_GUARDS
    GTEST_SKIP() << "guards exist only with AddressSanitizer";
#else
    volatile uint8_t* ports = PortTable52;
    EXPECT_DEATH(ports[sizeof PortTable52] = 1, "use-after-poison");
#endif
}

}  // namespace
