// The seams that the file operations use, faked and installed for the life
// of a test: the file dialogs, the message boxes, the free disk space (a
// terabyte unless a test sets it) and the wait cursor. A fixture derives
// from it, so that its tests name the fakes as members.
#pragma once

#include <cstdint>

#include "platform/disk_space.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/wait_cursor.h"
#include "testing/fake_disk_space.h"
#include "testing/fake_file_dialog.h"
#include "testing/fake_message_box.h"
#include "testing/fake_wait_cursor.h"

struct FileFormFakes {
    FakeFileDialog dialogs;
    ScopedFileDialog useDialogs{&dialogs};
    FakeMessageBox boxes;
    ScopedMessageBox useBoxes{&boxes};
    FakeDiskSpace disk{uint64_t(1) << 40};
    ScopedDiskSpace useDisk{&disk};
    FakeWaitCursor cursor;
    ScopedWaitCursor useCursor{&cursor};
};
