// The logic of the progress dialogs: the five progress messages, the bar
// position they give, and the handling of the dialog's queue of posted
// messages.
//
// The senders find a progress dialog by its caption and post it messages;
// the dialog takes them off its queue in order on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/progress_messages.h"
#include "platform/window_registry.h"

// Controls of the progress dialogs.
constexpr int IDC_PROGRESS_TEXT = 1006;     // the operation text (transfer dialog)
constexpr int IDC_PROGRESS_NUMBER = 1009;   // the number
constexpr int IDC_PROGRESS_PERCENT = 2557;  // "%"
constexpr int IDC_PROGRESS_BAR = 2164;

// Modes of the transfer dialog.
constexpr int PROGRESS_MODE_READ = 1;     // phone-book read
constexpr int PROGRESS_MODE_WRITE = 2;    // phone-book write
constexpr int PROGRESS_MODE_HISTORY = 5;  // call-history read

enum class ProgressKind { Transfer, FileBuild };

// The caption under which the dialog of the kind is found.
const char* ProgressCaption(ProgressKind kind);
// The operation text of a transfer mode; "" for a mode not in use.
const char* ProgressModeText(int mode);

// Runs of WM_PROGRESS_COUNT collapse into their last message; everything
// else stays, in order.
std::vector<WindowMessage> CollapseProgressCounts(const std::vector<WindowMessage>& messages);

class ProgressState {
public:
    // What the dialog shows: the bar (0-100) and the number's text.
    using View = std::function<void(int bar, const std::string& number)>;

    // `pumpPass` runs one pass of the message pump; UpDatePrg runs 10 of them
    // (2 for the file-build dialog).
    explicit ProgressState(ProgressKind kind, std::function<void()> pumpPass = {});

    void SetView(View view) { m_view = std::move(view); }

    // The dialog's start: bar 0 and the number "0".
    void Init();

    // Handles one of the five progress messages; false for any other.
    bool Handle(uint32_t message, uintptr_t wParam);

    // Takes the window's queued messages in order and handles them, until
    // the queue is empty. Not nested: a call from inside a handling returns
    // at once, and the outer call takes what was queued meanwhile.
    void DrainQueue(WindowHandle window);

    // Moves the bar: a position above 100 becomes 100; the bar stops at 0
    // below, the number shows the position as it is. Then runs the pump
    // passes, unless a call further out is already running them.
    void UpDatePrg(int position);
    // Turns a count into a position between start and end.
    void UpDateByStep(int count);

    int StartPos() const { return m_startPos; }
    int EndPos() const { return m_endPos; }
    int Range() const { return m_range; }
    int Bar() const { return m_bar; }
    const std::string& Number() const { return m_number; }
    // The deepest nesting of UpDatePrg seen so far (1: never nested).
    int DeepestNesting() const { return m_deepest; }

private:
    int PumpPasses() const;

    ProgressKind m_kind;
    std::function<void()> m_pumpPass;
    View m_view;
    int m_startPos = 0;
    int m_endPos = 0;
    int m_range = 0;
    int m_bar = 0;
    std::string m_number = "0";
    bool m_pumping = false;
    bool m_draining = false;
    int m_depth = 0;
    int m_deepest = 0;
};

// The position that a count gives with the start, end and range: the end for
// a range of 0, the start for a negative count, else start + (end - start) *
// (count / range) cut toward zero and stopped at the end; always 0-100.
int ProgressStepPosition(int startPos, int endPos, int range, int count);
