#include "app/progress_state.h"

#include <algorithm>

#include "app/texts.h"
#include "link/texts.h"

namespace {

// The message's value as the signed 32-bit int the dialog keeps.
int ValueOf(uintptr_t wParam) { return static_cast<int>(static_cast<uint32_t>(wParam)); }

// Counts the nesting of a call for as long as the object lives.
class NestingCount {
public:
    NestingCount(int& depth, int& deepest) : m_depth(depth) { deepest = std::max(deepest, ++m_depth); }
    ~NestingCount() { --m_depth; }
    NestingCount(const NestingCount&) = delete;
    NestingCount& operator=(const NestingCount&) = delete;

private:
    int& m_depth;
};

}  // namespace

const char* ProgressCaption(ProgressKind kind) {
    return kind == ProgressKind::Transfer ? TRANSFER_PROGRESS_CAPTION : FILE_PROGRESS_CAPTION;
}

const char* ProgressModeText(int mode) {
    switch (mode) {
        case PROGRESS_MODE_READ: return APP_PROGRESS_MODE_READ;
        case PROGRESS_MODE_WRITE: return APP_PROGRESS_MODE_WRITE;
        case PROGRESS_MODE_HISTORY: return APP_PROGRESS_MODE_HISTORY;
        default: return "";
    }
}

std::vector<WindowMessage> CollapseProgressCounts(const std::vector<WindowMessage>& messages) {
    std::vector<WindowMessage> kept;
    kept.reserve(messages.size());
    for (const WindowMessage& m : messages) {
        if (m.message == WM_PROGRESS_COUNT && !kept.empty() && kept.back().message == WM_PROGRESS_COUNT) {
            kept.back() = m;
        } else {
            kept.push_back(m);
        }
    }
    return kept;
}

int ProgressStepPosition(int startPos, int endPos, int range, int count) {
    double position;
    if (range == 0) {
        position = endPos;
    } else if (count < 0) {
        position = startPos;
    } else {
        // In this order: quotient, product, sum. The difference is taken in
        // floating point so that no start and end can overflow it.
        double quotient = static_cast<double>(count) / range;
        double product = (static_cast<double>(endPos) - startPos) * quotient;
        position = startPos + product;
        if (position >= endPos) position = endPos;
    }
    // Clamped before the cut toward zero, so that no value is out of the
    // int's range; the cut of a value in (-1, 0) is 0 as well.
    return static_cast<int>(std::clamp(position, 0.0, 100.0));
}

ProgressState::ProgressState(ProgressKind kind, std::function<void()> pumpPass)
    : m_kind(kind), m_pumpPass(std::move(pumpPass)) {}

int ProgressState::PumpPasses() const { return m_kind == ProgressKind::Transfer ? 10 : 2; }

void ProgressState::Init() {
    m_bar = 0;
    m_number.assign(1, '0');  // not = "0": GCC 12 warns falsely (-Wrestrict) on that form
    if (m_view) m_view(m_bar, m_number);
}

bool ProgressState::Handle(uint32_t message, uintptr_t wParam) {
    int value = ValueOf(wParam);
    switch (message) {
        case WM_PROGRESS_POS: UpDatePrg(value); return true;
        case WM_PROGRESS_START: m_startPos = value; return true;
        case WM_PROGRESS_END: m_endPos = value; return true;
        case WM_PROGRESS_RANGE: m_range = value; return true;
        case WM_PROGRESS_COUNT: UpDateByStep(value); return true;
        default: return false;
    }
}

void ProgressState::DrainQueue(WindowHandle window) {
    if (m_draining) return;
    m_draining = true;
    for (;;) {
        std::vector<WindowMessage> batch = TakeWindowMessages(window);
        if (batch.empty()) break;
        for (const WindowMessage& m : CollapseProgressCounts(batch)) Handle(m.message, m.wParam);
    }
    m_draining = false;
}

void ProgressState::UpDatePrg(int position) {
    NestingCount nesting(m_depth, m_deepest);
    position = std::min(position, 100);
    m_bar = std::max(position, 0);
    m_number = std::to_string(position);
    if (m_view) m_view(m_bar, m_number);
    if (m_pumping || !m_pumpPass) return;
    m_pumping = true;
    for (int pass = 0; pass < PumpPasses(); ++pass) m_pumpPass();
    m_pumping = false;
}

void ProgressState::UpDateByStep(int count) { UpDatePrg(ProgressStepPosition(m_startPos, m_endPos, m_range, count)); }
