// The tool's plain ways, for the tests: every run-time switch between a
// fast way and its plain way (testing/plain_ways.def), set one by one or all
// at once, and the environment variable that asks a test program to run
// them all plain.
//
// A test that compares a fast way with its plain way sets its switch itself;
// every other test runs the ways that the process starts with, and a test
// program run with PBX_PLAIN_WAYS=1 in its environment starts with every
// plain way (ResetPlainWays, from its main and from ResetProcessState).
#pragma once

#include <span>

// The environment variable; "1" asks for the plain ways.
constexpr const char PLAIN_WAYS_VARIABLE[] = "PBX_PLAIN_WAYS";

struct PlainWaySwitch {
    const char* name;            // as in testing/plain_ways.def
    void (*choose)(bool plain);  // the plain way (true) or the fast way
    bool (*isPlain)();           // true while the plain way is chosen
};

// The switches of testing/plain_ways.def, in its order.
std::span<const PlainWaySwitch> PlainWaySwitches();

// True when the environment holds PBX_PLAIN_WAYS=1.
bool PlainWaysAskedFor();

// Every switch to its plain way (true) or to its fast way.
void SetAllPlainWays(bool plain);

// Every switch to its start value, the fast way, or to the plain way when
// PlainWaysAskedFor.
void ResetPlainWays();
