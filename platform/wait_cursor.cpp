/*
 * Passes each cursor change to the implementation installed at that moment, through an atomic
 * pointer that starts at a do-nothing object and is never null.
 */
#include "platform/wait_cursor.h"

#include <atomic>

namespace {

class NoWaitCursor : public IWaitCursor {
public:
    void Set(bool) override {}
};

NoWaitCursor g_noWaitCursor;
std::atomic<IWaitCursor*> g_waitCursor{&g_noWaitCursor};

}  // namespace

void SetWaitCursor(int flag) { g_waitCursor.load()->Set(flag != 0); }

IWaitCursor* SetWaitCursorImplementation(IWaitCursor* implementation) {
    IWaitCursor* previous = g_waitCursor.exchange(implementation ? implementation : &g_noWaitCursor);
    return previous == &g_noWaitCursor ? nullptr : previous;
}
