// What the web editor's request worker does around the phone-book copies:
// applying a posted form body, and committing or refreshing the editing
// copies before it writes a page data script. The worker and console-probe
// share these steps. The caller holds ImageLock.
#pragma once

#include <string_view>

// The paths of the phone-book pages (speed dial and extension directory): a
// form posted to one of them is committed by the next page data script.
constexpr std::string_view SPEED_DIAL_PAGE_MARK = "16tansyuku_";
constexpr std::string_view EXTENSION_PAGE_MARK = "17tel_";

// Applies a posted form body (NUL-terminated) to the request path `path`:
// g_usageError := 0, ApplyPostedForm, and phoneBookPosted := 1 when the
// path is that of a phone-book page. Answers ApplyPostedForm's steps.
int ApplyFormRequest(std::string_view path, const char* body, int& phoneBookPosted);

// Before a page data script, with g_duplicateCheck 1: after a phone-book
// post the working copy is committed into g_phoneBook and phoneBookPosted
// := 0; otherwise both editing copies become copies of g_phoneBook again
// (uncommitted changes are dropped) and g_usageError := 0. With any other
// g_duplicateCheck nothing changes.
void PreparePageDataCopies(int& phoneBookPosted);
