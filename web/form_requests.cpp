#include "web/form_requests.h"

#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "web/posted_form.h"

int ApplyFormRequest(std::string_view path, const char* body, int& phoneBookPosted) {
    g_usageError = 0;
    const int steps = ApplyPostedForm(body);
    if (path.find(SPEED_DIAL_PAGE_MARK) != std::string_view::npos ||
        path.find(EXTENSION_PAGE_MARK) != std::string_view::npos)
        phoneBookPosted = 1;
    return steps;
}

void PreparePageDataCopies(int& phoneBookPosted) {
    if (g_duplicateCheck != 1) return;
    if (phoneBookPosted == 1) {
        SyncPhoneBookCopies(1);
        phoneBookPosted = 0;
    } else {
        SyncPhoneBookCopies(0);
        g_usageError = 0;
    }
}
