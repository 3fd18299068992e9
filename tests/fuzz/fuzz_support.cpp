/*
 * Keeps one copy of the start state in g_start and compares or repairs the live state against it.
 * The first EnsureStartState takes the copy, and the restoring and describing functions call it
 * themselves, so they can rely on g_start being set. Image areas are put back from the copy, while
 * state outside the image goes through ResetProcessState. The rest serves the inputs: text pieces,
 * a temporary folder, and PlayedUnit, which joins a link socket to a thread over a local socket
 * pair.
 */
#include "tests/fuzz/fuzz_support.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/system_image.h"
#include "phonebook/call_history.h"
#include "phonebook/speed_dial.h"
#include "platform/message_box.h"
#include "platform/time_seam.h"
#include "testing/process_state.h"
#include "tests/support/start_state.h"

namespace {

// Areas of at least this size are put back only when a target names them.
constexpr size_t LARGE_AREA = 64 * 1024;

// Pauses and message pumps that return at once and record nothing.
class NoWaitTimeSeam : public ITimeSeam {
public:
    void Sleep(uint32_t) override {}
    void PumpMessages() override {}
};

struct StartState {
    std::vector<uint8_t> image;
    std::vector<ExtensionUsageRow> usageIndex;
    std::vector<UsageCheckRecord> usageMarks;
    std::vector<CallHistoryRecord> callHistory;
};

// Null until the first EnsureStartState, so it doubles as the "already done" flag.
StartState* g_start = nullptr;

uint8_t* ImageBase() { return reinterpret_cast<uint8_t*>(&g_image); }

// Compares raw bytes for the live array's full size, so `kept` must hold at least N elements;
// copying whole arrays in EnsureStartState ensures that.
template <typename T, size_t N>
bool SameAs(const T (&live)[N], const std::vector<T>& kept) {
    return std::memcmp(live, kept.data(), sizeof live) == 0;
}

// Touches only the area's own bytes, never the guard after it, so the guards can stay in place.
void PutBackArea(const ImageAreaSpan& area) {
    uint8_t* live = ImageBase() + area.offset;
    const uint8_t* kept = g_start->image.data() + area.offset;
    if (std::memcmp(live, kept, area.size) != 0) std::memcpy(live, kept, area.size);
}

}  // namespace

void EnsureStartState() {
    if (g_start) return;
    // Static, because the pointers installed below are used long after this call returns.
    static NoWaitTimeSeam seam;
    static SilentMessageBox silent;
    SetTimeSeam(&seam);
    SetMessageBox(&silent);
    ResetToStartState();
    g_start = new StartState;
    {
        // The copy runs across the poisoned bytes between areas, which the sanitizer build would
        // otherwise report.
        ImageGuardsLifted lifted;
        g_start->image.assign(ImageBase(), ImageBase() + sizeof g_image);
    }
    g_start->usageIndex.assign(std::begin(g_extensionUsageIndex), std::end(g_extensionUsageIndex));
    g_start->usageMarks.assign(std::begin(g_usageCheckRecords), std::end(g_usageCheckRecords));
    g_start->callHistory.assign(std::begin(g_callHistory), std::end(g_callHistory));
}

void RestoreStartState(std::initializer_list<const void*> largeAreas) {
    EnsureStartState();
    for (const ImageAreaSpan& area : ImageAreaSpans()) {
        bool named = false;
        // Only an area's first byte matches; a pointer into its middle names nothing and is
        // ignored.
        for (const void* large : largeAreas) named = named || large == ImageBase() + area.offset;
        // An area of exactly 65536 bytes already counts as large. SpeedDialAttributeTable, at
        // 10000 * 56 = 560000 bytes, stays changed unless it is named.
        if (area.size < LARGE_AREA || named) PutBackArea(area);
    }
    ResetProcessState();
}

void RestoreImageBytes(const void* start, size_t size) {
    EnsureStartState();
    // `start` must point into g_image, and the range should stay inside one area, since the guards
    // are not lifted here.
    const size_t offset = size_t(static_cast<const uint8_t*>(start) - ImageBase());
    std::memcpy(ImageBase() + offset, g_start->image.data() + offset, size);
}

std::string DescribeStartStateChanges() {
    EnsureStartState();
    std::string changes;
    auto add = [&changes](const std::string& name) { changes += (changes.empty() ? "" : ", ") + name; };
    for (const ImageAreaSpan& area : ImageAreaSpans()) {
        if (std::memcmp(ImageBase() + area.offset, g_start->image.data() + area.offset, area.size) != 0) add(area.name);
    }
    {
        // The guards themselves never change; compared whole, nothing is missed.
        ImageGuardsLifted lifted;
        // A changed area makes this comparison differ too, so the bytes between areas are named
        // only when no area was.
        if (std::memcmp(ImageBase(), g_start->image.data(), sizeof g_image) != 0 && changes.empty())
            add("the bytes between the areas");
    }
    if (!SameAs(g_extensionUsageIndex, g_start->usageIndex)) add("g_extensionUsageIndex");
    if (!SameAs(g_usageCheckRecords, g_start->usageMarks)) add("g_usageCheckRecords");
    if (g_usageError != 0 || g_usageErrorNumber != 0 || g_duplicateCount != 0) add("the usage report");
    if (!SameAs(g_callHistory, g_start->callHistory)) add("g_callHistory");
    return changes;
}

std::string InputText(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and a separator at the end adds an empty
// last piece.
std::vector<std::string> SplitText(const std::string& text, char separator) {
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == separator)
            pieces.emplace_back();
        else
            pieces.back().push_back(c);
    }
    return pieces;
}

const std::string& FuzzFolder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "pbx-fuzz-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        // mkdtemp writes the final name over the X's, hence the writable, NUL-terminated buffer.
        if (!mkdtemp(buffer.data())) std::abort();
        std::string made = buffer.data();
        // The exit handler captures nothing, so it needs a static. Being built before atexit is
        // called, the string is destroyed only after the handler has run.
        static const std::string removed = made;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removed, ignored);
        });
        return made;
    }();
    return folder;
}

void EmptyFuzzFolder() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(FuzzFolder(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

std::string WriteFuzzFile(const std::string& name, const std::string& bytes) {
    const std::string path = FuzzFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

// ---- The played main unit ----------------------------------------------------

namespace {

// A link socket that takes an open descriptor as its connection.
class AdoptingSocket : public CLinkSocket {
public:
    explicit AdoptingSocket(int handle) {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        TakeConnection(handle, peer, SOCKET_STREAM);
    }
};

void PlayScript(int far, const std::string& script) {
    size_t at = 0;
    while (at < script.size()) {
        // MSG_NOSIGNAL turns a near end that closed early into an error return instead of a
        // SIGPIPE that would end the process.
        const ssize_t n = ::send(far, script.data() + at, script.size() - at, MSG_NOSIGNAL);
        if (n <= 0) break;
        at += size_t(n);
    }
    ::shutdown(far, SHUT_WR);
    // Draining keeps the near end's sends from blocking on a full buffer.
    char sink[4096];
    while (::recv(far, sink, sizeof sink, 0) > 0) {}
    ::close(far);
}

}  // namespace

PlayedUnit::PlayedUnit(std::string script) : m_script(std::move(script)) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
    m_near = ends[0];
    m_far = ends[1];
    // The thread reads m_script by reference, so the script must be stored before this and outlive
    // the join in the destructor.
    m_thread = std::thread(PlayScript, m_far, std::cref(m_script));
}

PlayedUnit::~PlayedUnit() {
    // The near end may still be held by a socket object: shutting the
    // connection down wakes the far end whoever holds it.
    if (m_near >= 0) {
        ::shutdown(m_near, SHUT_RDWR);
        ::close(m_near);
    }
    m_thread.join();
}

std::unique_ptr<CLinkSocket> PlayedUnit::TakeNear() {
    // A duplicate descriptor leaves m_near open for the destructor even after the socket closes
    // its own.
    const int handle = ::fcntl(m_near, F_DUPFD_CLOEXEC, 0);
    if (handle < 0) std::abort();
    return std::make_unique<AdoptingSocket>(handle);
}
