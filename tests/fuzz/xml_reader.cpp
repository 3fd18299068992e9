// The XML reader on a whole file: the input is the file, loaded and asked
// for every tag that the tool looks up.
#include <string>

#include "phonebook/xml_reader.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureStartState();
    const std::string path = WriteFuzzFile("input.xml", InputText(data, size));
    CXmlDocumentReader reader;
    if (reader.Load(path.c_str()) == 1) {
        for (const char* tag :
             {"systan", "naisen", "naityaklog", "fw_ver", "dev_type", "password", "root", "USER", "CHECK"})
            reader.FindElements(tag);
    }
    return 0;
}
