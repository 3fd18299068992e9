// The web editor's command path: a set command text rewritten in place by
// PrepareCommandText and then typed on terminal 1, as the posted-form bridge
// does. The text lies in a buffer of exactly its size, so that a rewriting
// that grows the text or writes past it is caught.
#include <cstring>
#include <memory>

#include "engine/executor.h"
#include "engine/system_image.h"
#include "phonebook/key_data.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureStartState();
    const size_t length = strnlen(reinterpret_cast<const char*>(data), size);
    auto text = std::make_unique<char[]>(length + 1);
    std::memcpy(text.get(), data, length);
    text[length] = '\0';
    PrepareCommandText(text.get());
    if (std::strlen(text.get()) > length) __builtin_trap();  // the text never grows
    ExecuteCommandText(1, text.get());
    RestoreStartState({g_phoneBook, SpeedDialAttributeTable});
    return 0;
}
