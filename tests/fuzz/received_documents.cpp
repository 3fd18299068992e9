// The received-document conversions: the input is the element text that the
// reader hands over (every XML converter, both line-end modes) and the
// content of a ".dat3" / ".dat4" file that does not load as XML (the text
// converters), and the rows of a document as its bytes give them.
#include <string>
#include <vector>

#include "phonebook/received_documents.h"
#include "platform/sjis.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureStartState();
    const std::string text = InputText(data, size);
    const std::vector<std::string> elements{text};
    for (int mode : {XML_SOURCE_UNIT, XML_SOURCE_FILE}) {
        // Each conversion starts with its header line.
        const std::string speedDial = SpeedDialCsvFromXml(elements, mode);
        if (speedDial.compare(0, std::string(SPEED_DIAL_CSV_HEADER).size(), SPEED_DIAL_CSV_HEADER) != 0)
            __builtin_trap();
        ExtensionCsvFromXml(elements, mode);
        CallHistoryCsvFromXml(elements, mode);
    }
    SpeedDialCsvFromText(text);
    ExtensionCsvFromText(text);
    // The rows as a document's bytes give them are the reader's text, or the
    // same characters under the file's codes.
    const std::string readerText = Utf8ToCp932(Cp932ToUtf8(text));
    const std::string asWritten = ElementTextAsWritten(text, "systan", readerText);
    if (asWritten != readerText && Utf8ToCp932(Cp932ToUtf8(asWritten)) != readerText) __builtin_trap();
    return 0;
}
