// What every fuzz target shares: the start state that each input begins
// from and its restoration, the input as text, a folder of the process for
// files, and a connection whose far end plays the main unit.
//
// Each target defines LLVMFuzzerTestOneInput. libFuzzer calls it in the fuzz
// build (scripts/fuzz.sh); in the ordinary test build fuzz_replay.cpp calls
// the same function with every file of the target's corpus and regression
// folders and checks that the input left the start state as it found it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/sockets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Brings the process to the start state once (every later call returns at
// once) and keeps a copy of it: the image and the phone-book layer's state.
// Installs a time seam whose pauses return at once and the silent message
// box.
void EnsureStartState();

// Puts back what an input may have changed: every small area of the image
// that differs from the start state, the large areas named (g_phoneBook,
// g_phoneBookWorking, g_phoneBookStaging, g_dataRecords,
// SpeedDialAttributeTable), each only when it differs, and every global
// outside the image (ResetProcessState).
void RestoreStartState(std::initializer_list<const void*> largeAreas = {});

// Puts back `size` bytes of the image from `start` (a large area of which an
// input changed only the first bytes).
void RestoreImageBytes(const void* start, size_t size);

// The names of whatever differs from the start state (image areas, the
// phone-book layer's state, the call history); empty when nothing does.
std::string DescribeStartStateChanges();

// The input as a NUL-terminated text (an inner zero byte ends it for the C
// functions that take it).
std::string InputText(const uint8_t* data, size_t size);

// The pieces of the text between the separators (one piece for a text
// without any; an empty text gives one empty piece).
std::vector<std::string> SplitText(const std::string& text, char separator);

// A folder of this process for the files a target writes, created on first
// use and removed with everything in it at exit; without a final slash.
const std::string& FuzzFolder();
// Removes everything inside the fuzz folder.
void EmptyFuzzFolder();
// Writes the bytes to a file of the fuzz folder; its path.
std::string WriteFuzzFile(const std::string& name, const std::string& bytes);

// A connection to a played main unit: `Near()` is a link socket on one end;
// a thread on the far end sends `script`, stops sending, and reads (and
// drops) whatever the near end sends until the near end closes.
class PlayedUnit {
public:
    explicit PlayedUnit(std::string script);
    // Closes the near end (when still open) and waits for the far end.
    ~PlayedUnit();
    PlayedUnit(const PlayedUnit&) = delete;
    PlayedUnit& operator=(const PlayedUnit&) = delete;

    // A new link socket holding (a copy of) the near end.
    std::unique_ptr<CLinkSocket> TakeNear();

private:
    int m_near = -1;
    int m_far = -1;
    std::string m_script;
    std::thread m_thread;
};
