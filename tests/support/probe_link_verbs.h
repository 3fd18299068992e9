// The link verbs of the console probe, link-read, link-history and
// link-write: each runs one whole transfer against any main unit (the
// simulated one, or one written by someone else) and answers one line. Their
// fields and answers are rows of tests/tools/console_probe_verbs.def.
#pragma once

#include <string>

#include "tests/support/probe_text.h"
#include <vector>

// True for "link-read", "link-history" and "link-write".
bool IsProbeLinkVerb(const std::string& verb);

// fields[0] is the verb, the rest its fields.
std::string RunProbeLinkVerb(const std::vector<std::string>& fields);
