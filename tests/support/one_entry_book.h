// A phone book and a call history of one entry each that hold one name: the
// speed-dial entry 0000, the extension at position 101 and one answered
// call, whose caller it names. Their other texts are ASCII, so that the
// name's bytes alone decide what the bytes of the files written of them
// form.
#pragma once

#include <string>

// Stores the three entries (the stores are otherwise as the test left them).
void StoreOneEntryBook(const std::string& name);
