// The phone-book XML writers on a transfer text file, and the way back: the
// input is the source file ("sys-tan.txt" or "naisen.txt", by bit 0 of the
// first byte); the written ".dat3" / ".dat4" document is then read as a
// phone-book file is loaded, through the reader or, when it does not load as
// XML, through the text converter.
#include <string>
#include <vector>

#include "phonebook/phone_book_xml.h"
#include "phonebook/received_documents.h"
#include "phonebook/xml_reader.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureStartState();
    if (size == 0) return 0;
    const bool extensions = data[0] & 1;
    const std::string source = InputText(data + 1, size - 1);
    const std::string document = extensions ? NaisenXmlFromSource(source) : SysTanXmlFromSource(source);
    CXmlDocumentReader reader;
    if (reader.LoadText(document) == 1) {
        const char* tag = extensions ? "naisen" : "systan";
        std::vector<std::string> elements = reader.FindElements(tag);
        if (!elements.empty()) elements[0] = ElementTextAsWritten(document, tag, elements[0]);
        if (extensions)
            ExtensionCsvFromXml(elements, XML_SOURCE_FILE);
        else
            SpeedDialCsvFromXml(elements, XML_SOURCE_FILE);
    } else {
        if (extensions)
            ExtensionCsvFromText(document);
        else
            SpeedDialCsvFromText(document);
    }
    return 0;
}
