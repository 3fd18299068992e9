// The link verbs of the console probe: each runs one whole transfer against
// any main unit (the simulated one, or one written by someone else) and
// answers one line.
//
//   link-read    HOST UNITPORT LISTENPORT PASSWORD FOLDER SCALE
//   link-history HOST UNITPORT LISTENPORT PASSWORD FOLDER SCALE
//   link-write   HOST UNITPORT LISTENPORT PASSWORD FOLDER SCALE BLOCKS
//
// FOLDER becomes the working folder; the link connects to UNITPORT and
// listens for the connection back on LISTENPORT (0: the system chooses);
// every pause and socket wait of the link is multiplied by SCALE (1 is real
// time). link-read then loads the received files into the phone book as the
// main dialog does; link-write first exports the current phone book and cuts
// the upload blocks, then offers the blocks that BLOCKS ticks: 21 characters
// "0"/"1", the 20 speed-dial blocks, then the extension phone book.
//
// The line: the transfer's result (0 or -1), then for every message shown,
// in order, a tab and its text, each byte outside printable ASCII as \xHH. A
// malformed verb answers "error" and a tab with the reason.
#pragma once

#include <string>

#include "tests/support/probe_text.h"
#include <vector>

// True for "link-read", "link-history" and "link-write".
bool IsProbeLinkVerb(const std::string& verb);

// fields[0] is the verb, the rest its fields as above.
std::string RunProbeLinkVerb(const std::vector<std::string>& fields);
