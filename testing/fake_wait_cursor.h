// A wait cursor that records the flag of every call, as true (wait) or
// false (arrow).
#pragma once

#include <mutex>
#include <vector>

#include "platform/wait_cursor.h"

class FakeWaitCursor : public IWaitCursor {
public:
    void Set(bool wait) override;
    std::vector<bool> Calls() const;

private:
    mutable std::mutex m_mutex;
    std::vector<bool> m_calls;
};
