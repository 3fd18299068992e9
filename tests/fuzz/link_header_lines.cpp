#include <cstdio>
#include <cstdlib>
// The link's line parsers, the texts of both sides: every LF-separated line
// of the input goes through the status-line parser, the header-line parser
// in each state of the link, the request-line parser and the password check;
// the served-name table is asked for the request's name.
#include <memory>
#include <string>

#include "link/link_text.h"
#include "link/unit_link.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureStartState();
    const std::string input = InputText(data, size);
    CUnitLink link(NO_WINDOW);
    link.m_header = std::make_unique<HttpHeaderRecord>();
    link.m_unitPassword = "1234";
    for (const std::string& line : SplitText(input, '\n')) {
        // Any leading integer is a status code; the class tells the rest.
        link.ParseStatusLine(line);
        const int statusClass = link.StatusClass();
        if (statusClass != -1 && (statusClass < 1 || statusClass > 5)) __builtin_trap();
        for (int state : {LINK_STATE_IDLE, LINK_STATE_HANDSHAKE, LINK_STATE_FILE_LIST, LINK_STATE_FILES}) {
            link.m_state = state;
            link.ParseHeaderLine(line);
        }
        link.CheckAuthorization(link.m_header->m_authorization);
        if (link.ParseRequestLine(line) == 1 && !link.m_requestPath.empty()) {
            std::string spelling;
            LookUpServedName(link.m_requestPath.substr(1), spelling);
        }
    }
    return 0;
}
