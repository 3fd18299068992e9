/*
 * Builds one table of switches from a list and sets them all together, on request as the
 * environment asks.
 */
#include "testing/plain_ways.h"

#include <cstdlib>
#include <cstring>

#include "phonebook/duplicate_index.h"
#include "phonebook/phone_book_image.h"
#include "web/page_data.h"

namespace {

// Each PLAIN_WAY line becomes one entry; its lambdas capture nothing, so they convert to plain
// function pointers.
constexpr PlainWaySwitch SWITCHES[] = {
#define PLAIN_WAY(NAME, SET, GET, FAST, PLAIN) \
    {#NAME, [](bool plain) { SET(plain ? PLAIN : FAST); }, [] { return GET() == PLAIN; }},
#include "testing/plain_ways.def"
#undef PLAIN_WAY
};

}  // namespace

std::span<const PlainWaySwitch> PlainWaySwitches() { return SWITCHES; }

bool PlainWaysAskedFor() {
    const char* value = std::getenv(PLAIN_WAYS_VARIABLE);
    // An exact match: unset, empty or "true" means no.
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void SetAllPlainWays(bool plain) {
    for (const PlainWaySwitch& way : SWITCHES) way.choose(plain);
}

void ResetPlainWays() { SetAllPlainWays(PlainWaysAskedFor()); }
