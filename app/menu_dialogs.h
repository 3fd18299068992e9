// The two menu dialogs that the main dialog opens: the phone-book menu
// (editing in the browser, phone-book files) and the call-history menu.
//
// The main dialog runs them through this interface; the installed
// implementation runs each modally, in front of the main dialog, and returns
// when it closes. Until the menus are installed, NoMenuDialogs opens nothing.
#pragma once

#include "platform/scoped_seam.h"

class IMenuDialogs {
public:
    virtual ~IMenuDialogs() = default;
    virtual void RunPhoneBookMenu() = 0;
    virtual void RunCallHistoryMenu() = 0;
};

// Shows nothing and returns at once.
class NoMenuDialogs : public IMenuDialogs {
public:
    void RunPhoneBookMenu() override {}
    void RunCallHistoryMenu() override {}
};

// The installed implementation (NoMenuDialogs until one is installed).
IMenuDialogs& MenuDialogs();
// Installs one (nullptr: NoMenuDialogs again) and answers the one installed
// before (nullptr for NoMenuDialogs). The caller keeps ownership.
IMenuDialogs* SetMenuDialogs(IMenuDialogs* implementation);

using ScopedMenuDialogs = ScopedSeam<IMenuDialogs*, SetMenuDialogs>;
