// The tool's process state outside the system-data image.
//
// Every mutable global of the tool that does not live in the image is
// listed once, with its start value, in ResetProcessState (process_state.cpp):
// the console's kept command forms, the switches of the fast ways
// (testing/plain_ways.def), the speed-dial reports, usage index and lookup
// indexes, the call history, the key lock flags, the data-file location and
// reading mode, the phone book's duplicate check and loaded flag, the
// transfer switches, the socket cipher state, the local clock, the page
// data's show function, the working folder and the file dialog's choices.
// It stands above every library whose globals it resets, and only
// the tests, the fuzz targets and the benchmarks link it: the program
// itself starts from these values once and never goes back to them.
//
// Not in the list: the image (ZeroSystemDataImage, ColdStartImage), the
// installed seams (time, message boxes, cipher library, windows), which
// their Scoped* installers put back, and tables built once on first use.
#pragma once

// Returns every global of the list to its start value. It destroys no cipher
// key: a transfer destroys its own on every way out.
void ResetProcessState();
