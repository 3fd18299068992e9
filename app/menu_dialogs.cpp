/*
 * Keeps one unowned pointer to the menu implementation and answers the do-nothing object while it
 * is null.
 */
#include "app/menu_dialogs.h"

namespace {

NoMenuDialogs g_noMenuDialogs;
IMenuDialogs* g_menuDialogs = nullptr;

}  // namespace

IMenuDialogs& MenuDialogs() { return g_menuDialogs ? *g_menuDialogs : g_noMenuDialogs; }

IMenuDialogs* SetMenuDialogs(IMenuDialogs* implementation) {
    IMenuDialogs* previous = g_menuDialogs;
    g_menuDialogs = implementation;
    return previous;
}
