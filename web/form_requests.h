// What the web editor's request worker does around the phone-book copies:
// applying a posted form body, and committing or refreshing the editing
// copies before it writes a page data script. The worker and console-probe
// share these steps. The caller holds ImageLock.
#pragma once

#include <string>
#include <string_view>

#include "web/posted_form.h"

// The paths of the phone-book pages (speed dial and extension directory): a
// form posted to one of them is committed by the next page data script.
constexpr std::string_view SPEED_DIAL_PAGE_MARK = "16tansyuku_";
constexpr std::string_view EXTENSION_PAGE_MARK = "17tel_";

// Applies a posted form body (NUL-terminated) to the request path `path`:
// g_usageError := 0, ApplyPostedForm, and phoneBookPosted := 1 when the
// path is that of a phone-book page. With a report: it is emptied, then
// filled by ApplyPostedForm, and its target becomes `target` (the request
// target as the browser sent it). Answers ApplyPostedForm's steps.
int ApplyFormRequest(std::string_view path, const char* body, int& phoneBookPosted, FormReport* report = nullptr,
                     std::string_view target = {});

// What the page that a post's reply loads learns of the post: the report as
// lines that follow its page data script (a CR LF first),
//   var arPosted="TARGET";
//   var arStored=["NAME",...];
//   var arRefused=["NAME","REASON",...];
//   var arNotes=["TEXT",...];
// the texts written as the page data writes its values. Empty for an empty
// report. The report is emptied: it goes to one script only.
std::string TakeFormReportScript(FormReport& report);

// Before a page data script, with g_duplicateCheck 1: after a phone-book
// post the working copy is committed into g_phoneBook and phoneBookPosted
// := 0; otherwise both editing copies become copies of g_phoneBook again
// (uncommitted changes are dropped) and g_usageError := 0. With any other
// g_duplicateCheck nothing changes.
void PreparePageDataCopies(int& phoneBookPosted);
