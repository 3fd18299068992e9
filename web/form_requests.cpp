/*
 * Applies posted forms and prepares what the next page data script needs from them. The caller's
 * phoneBookPosted links the steps: ApplyFormRequest raises it, and PreparePageDataCopies commits
 * and lowers it. The report goes the same way, filled by the first and turned into script lines by
 * TakeFormReportScript.
 */
#include "web/form_requests.h"

#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "web/page_data.h"
#include "web/posted_form.h"

namespace {

void AppendString(std::string& out, const std::string& text) {
    out += '"';
    AppendJsStringText(out, text.data(), text.size());
    out += '"';
}

void AppendArray(std::string& out, const char* name, const std::vector<std::string>& texts) {
    out += "var ";
    out += name;
    out += "=[";
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i) out += ',';
        AppendString(out, texts[i]);
    }
    out += "];\r\n";
}

}  // namespace

int ApplyFormRequest(std::string_view path, const char* body, int& phoneBookPosted, FormReport* report,
                     std::string_view target) {
    g_usageError = 0;
    if (report) report->Clear();
    const int steps = ApplyPostedForm(body, report);
    if (report) report->target = target;
    // The flag is only raised here, so a post to another page does not cancel a commit that is
    // still waiting.
    if (path.find(SPEED_DIAL_PAGE_MARK) != std::string_view::npos ||
        path.find(EXTENSION_PAGE_MARK) != std::string_view::npos)
        phoneBookPosted = 1;
    return steps;
}

void PreparePageDataCopies(int& phoneBookPosted) {
    if (g_duplicateCheck != 1) return;
    if (phoneBookPosted == 1) {
        SyncPhoneBookCopies(1);
        // Lowered once committed; otherwise the next script would commit again instead of
        // refreshing the copies.
        phoneBookPosted = 0;
    } else {
        SyncPhoneBookCopies(0);
        g_usageError = 0;
    }
}

std::string TakeFormReportScript(FormReport& report) {
    if (report.Empty()) return {};
    std::string out = "\r\nvar arPosted=";
    AppendString(out, report.target);
    out += ";\r\n";
    AppendArray(out, "arStored", report.stored);
    // Flattened to pairs: two refusals become four texts, each name followed by its reason.
    std::vector<std::string> refused;
    for (const FormReport::Refusal& r : report.refused) {
        refused.push_back(r.name);
        refused.push_back(r.reason);
    }
    AppendArray(out, "arRefused", refused);
    AppendArray(out, "arNotes", report.notes);
    report.Clear();
    return out;
}
