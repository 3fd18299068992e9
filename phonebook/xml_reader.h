// The tool's one way of reading XML: the handshake reply and the documents
// fetched from the main unit, and the ".dat3" / ".dat4" phone-book files.
//
// A whole file is loaded at once. "Shift_JIS" in the declaration is read as
// code page 932 (with its row-13 special characters and its extension
// characters, 0x5C a backslash), and so is a document without a declaration. Element text reaches the callers in code
// page 932, with the XML end-of-line handling applied (CR LF and a lone CR
// become LF) and trimmed of blanks, tabs, CR and LF at both ends.
//
// A document with a document type declaration is refused, so that no DTD is
// loaded and no entity of one is expanded; no network is used. Nothing is
// reported or logged; callers test Load's result.
#pragma once

#include <string>
#include <vector>

// Paths longer than this are refused.
constexpr size_t XML_PATH_LIMIT = 259;

class CXmlDocumentReader {
public:
    CXmlDocumentReader();
    virtual ~CXmlDocumentReader();
    CXmlDocumentReader(const CXmlDocumentReader&) = delete;
    CXmlDocumentReader& operator=(const CXmlDocumentReader&) = delete;

    // Loads the file at the path (code page 932 bytes). 1 when it was read
    // and is well-formed, 0 otherwise.
    int Load(const char* path);
    // Loads a document from its bytes, as Load loads those of a file.
    int LoadText(const std::string& content);

    // The text of every element with exactly this tag name (code page 932),
    // in document order; empty when there is none or nothing was loaded.
    // Callers use the first one.
    std::vector<std::string> FindElements(const char* tagName) const;

    std::string m_fileName;
    // The reason of the last failed Load, for diagnosis only.
    int m_errorCode;
    std::string m_errorDescription;
    std::string m_errorMessage;

private:
    void Unload();

    void* m_document;  // xmlDocPtr
};
