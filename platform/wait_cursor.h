// The mouse cursor of the whole application: the wait cursor while a file
// operation runs, the arrow otherwise.
//
// The implementation is process-wide and replaceable: the user interface
// installs the one that changes the real cursor; until then nothing happens.
// The tests install testing/fake_wait_cursor.h.
#pragma once

class IWaitCursor {
public:
    virtual ~IWaitCursor() = default;
    // true: the wait cursor; false: the arrow.
    virtual void Set(bool wait) = 0;
};

// Non-zero: the wait cursor; 0: the arrow. It neither waits nor restores a
// cursor set before. Safe to call from any thread.
void SetWaitCursor(int flag);

// Installs an implementation (nullptr restores the default, which does
// nothing) and returns the one installed before. The caller keeps ownership.
IWaitCursor* SetWaitCursorImplementation(IWaitCursor* implementation);

// Installs an implementation for the lifetime of the object and puts the
// previous one back afterwards.
class ScopedWaitCursor {
public:
    explicit ScopedWaitCursor(IWaitCursor* implementation) : m_previous(SetWaitCursorImplementation(implementation)) {}
    ~ScopedWaitCursor() { SetWaitCursorImplementation(m_previous); }
    ScopedWaitCursor(const ScopedWaitCursor&) = delete;
    ScopedWaitCursor& operator=(const ScopedWaitCursor&) = delete;

private:
    IWaitCursor* m_previous;
};
