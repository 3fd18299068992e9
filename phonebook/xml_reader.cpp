#include "phonebook/xml_reader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/encoding.h>
#include <libxml/xmlerror.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "phonebook/text_file.h"
#include "platform/sjis.h"

namespace {

// libxml2 would hand "Shift_JIS" to iconv under that name, which turns 0x5C
// into the yen sign and refuses the row-13 special characters and the
// extension characters of code page 932.
void RegisterShiftJisAlias() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlAddEncodingAlias("CP932", "Shift_JIS");
        xmlAddEncodingAlias("CP932", "SJIS");
        xmlAddEncodingAlias("CP932", "MS_Kanji");
        xmlAddEncodingAlias("CP932", "Windows-31J");
    });
}

// True when the document starts with an XML declaration that names an
// encoding (after an optional UTF-8 byte-order mark).
bool DeclaresEncoding(const std::string& content) {
    size_t start = content.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (content.compare(start, 5, "<?xml") != 0) return false;
    size_t end = content.find("?>", start);
    if (end == std::string::npos) return false;
    return content.substr(start, end - start).find("encoding") != std::string::npos;
}

// While it lives, this thread's libxml2 reports nothing: the parse options
// silence the parser's own errors, but an encoding error (bytes that are no
// Shift_JIS) goes to the generic error channel, standard error by default.
// The error is still kept for xmlGetLastError.
class QuietXmlErrors {
public:
    QuietXmlErrors() : m_function(xmlGenericError), m_context(xmlGenericErrorContext) {
        xmlSetGenericErrorFunc(nullptr, Ignore);
    }
    ~QuietXmlErrors() { xmlSetGenericErrorFunc(m_context, m_function); }
    QuietXmlErrors(const QuietXmlErrors&) = delete;
    QuietXmlErrors& operator=(const QuietXmlErrors&) = delete;

private:
    static void Ignore(void*, const char*, ...) {}
    xmlGenericErrorFunc m_function;
    void* m_context;
};

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

void Collect(xmlNodePtr node, const xmlChar* name, std::vector<std::string>& texts) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (xmlStrEqual(node->name, name)) {
            xmlChar* content = xmlNodeGetContent(node);
            std::string utf8 = content ? reinterpret_cast<const char*>(content) : "";
            xmlFree(content);
            texts.push_back(Trim(Utf8ToCp932(utf8)));
        }
        Collect(node->children, name, texts);
    }
}

}  // namespace

CXmlDocumentReader::CXmlDocumentReader() : m_errorCode(0), m_document(nullptr) {}

CXmlDocumentReader::~CXmlDocumentReader() { Unload(); }

void CXmlDocumentReader::Unload() {
    if (m_document) xmlFreeDoc(static_cast<xmlDocPtr>(m_document));
    m_document = nullptr;
}

int CXmlDocumentReader::Load(const char* path) {
    m_fileName = path ? path : "";
    Unload();
    if (!path || std::strlen(path) > XML_PATH_LIMIT) return 0;

    std::string content;
    if (!ReadWholeFile(path, content)) return 0;
    return LoadText(content);
}

int CXmlDocumentReader::LoadText(const std::string& content) {
    Unload();
    if (content.size() > static_cast<size_t>(INT32_MAX)) return 0;

    RegisterShiftJisAlias();
    const char* encoding = DeclaresEncoding(content) ? nullptr : "CP932";
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    QuietXmlErrors quiet;
    xmlDocPtr document = xmlReadMemory(content.data(), static_cast<int>(content.size()), nullptr, encoding, options);
    if (!document) {
        const xmlError* error = xmlGetLastError();
        m_errorCode = error ? error->code : -1;
        m_errorDescription = error && error->message ? error->message : "";
        m_errorMessage = "not well-formed";
        return 0;
    }
    // No document of the unit or of the phone-book files has a document type
    // declaration. Its entities would be expanded in every element text that
    // refers to them, so that a small document could ask for gigabytes.
    if (document->intSubset || document->extSubset) {
        xmlFreeDoc(document);
        return 0;
    }
    m_document = document;
    return 1;
}

std::vector<std::string> CXmlDocumentReader::FindElements(const char* tagName) const {
    std::vector<std::string> texts;
    if (!m_document || !tagName) return texts;
    std::string name = Cp932ToUtf8(tagName);
    xmlNodePtr root = xmlDocGetRootElement(static_cast<xmlDocPtr>(m_document));
    Collect(root, reinterpret_cast<const xmlChar*>(name.c_str()), texts);
    return texts;
}
