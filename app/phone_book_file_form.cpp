#include "app/phone_book_file_form.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/file_choice.h"
#include "app/texts.h"
#include "phonebook/data_files.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/phone_book_xml.h"
#include "phonebook/received_documents.h"
#include "phonebook/text_file.h"
#include "phonebook/xml_reader.h"
#include "platform/disk_space.h"
#include "platform/ascii.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "web/image_lock.h"

namespace {

// The length of a document's USER line: the header record of a data file
// without its CR LF.
constexpr size_t USER_LINE_LENGTH = USER_HEADER_RECORD_SIZE - 2;

struct KindFiles {
    const char* filter;
    const char* suffix;
};

KindFiles FilesOf(int kind) {
    if (kind == DATA_FILE_SPEED_DIAL) return {APP_SPEED_DIAL_FILE_FILTER, "dat3"};
    return {APP_EXTENSION_FILE_FILTER, "dat4"};
}

struct SaveNeed {
    uint32_t listCapacityCode;
    uint64_t bytes;
};

constexpr SaveNeed kSaveNeeds[] = {{10000, 12000}, {990, 12000}, {20, 4000}, {10, 2000}};

// The bytes of one file written to another; false when either fails.
bool CopyFileBytes(const std::string& from, const std::string& to) {
    std::string bytes;
    BinaryFile target;
    if (!ReadWholeFile(from, bytes) || !target.Create(to)) return false;
    target.Write(bytes.data(), bytes.size());
    return target.Close();
}

}  // namespace

int g_fileDialogMode = FILE_DIALOG_READ;
int g_phoneBookFileKind = 0;
std::string g_chosenFileFolder;

uint64_t PhoneBookSaveBytesNeeded(int kind) {
    RefreshListCapacity(kind == DATA_FILE_SPEED_DIAL ? 0 : 1);
    for (const SaveNeed& need : kSaveNeeds) {
        if (need.listCapacityCode == g_listCapacityCode) return need.bytes;
    }
    return 0;
}

void PhoneBookFileForm::OnInitDialog() { m_readMode = g_fileDialogMode == FILE_DIALOG_READ; }

int PhoneBookFileForm::SelectSpeedDialFile() { return SelectFile(DATA_FILE_SPEED_DIAL, IDC_SPEED_DIAL_FILE); }

int PhoneBookFileForm::SelectExtensionFile() { return SelectFile(DATA_FILE_EXTENSIONS, IDC_EXTENSION_FILE); }

int PhoneBookFileForm::SelectFile(int kind, int button) {
    g_phoneBookFileKind = kind;
    if (m_readMode) {
        ReadPhoneBookFile();
        std::lock_guard lock(ImageLock);
        SyncPhoneBookCopies(0);
    } else {
        SavePhoneBookFile();
    }
    return button;
}

void PhoneBookFileForm::ShowError(const char* text) const {
    ShowMessageBox(m_owner, text, ERROR_CAPTION, MB_OK, MB_ICONWARNING);
}

void PhoneBookFileForm::ReadPhoneBookFile() {
    const int kind = g_phoneBookFileKind;
    const KindFiles files = FilesOf(kind);
    std::optional<std::string> path = ChooseFileToRead(OpenDialogRequest(files.filter, files.suffix), m_owner);
    if (!path) return;
    g_chosenFileFolder = FolderOfPath(*path);
    const std::string name = NameOfPath(*path);

    BusyScope busy(m_busy);
    {
        std::lock_guard lock(ImageLock);
        SetDataFileLocation(g_chosenFileFolder, name);
    }

    // A document is loaded from the data file that its rows are turned into.
    // Until the load, nothing of the phone book or of the user header fields
    // is changed: a read that fails on the way leaves them as they were.
    ScratchFile dataFile;
    std::string loadPath = *path;
    int lineOffset = 0;
    if (!HasCsvExtension(name)) {
        if (!dataFile.Create()) {
            ShowError(APP_FILE_MISSING);
            return;
        }
        if (!ConvertDocument(*path, dataFile.Path(), kind, lineOffset)) return;
        loadPath = dataFile.Path();
    }

    int result;
    FileReadReport report;
    DataFileRest rest;
    {
        std::lock_guard lock(ImageLock);
        // The user header fields as they were, for a file that stores no row.
        const std::vector<uint8_t> fields(std::begin(UserHeaderFields), std::end(UserHeaderFields));
        SetDataFileLocation(FolderOfPath(loadPath), NameOfPath(loadPath));
        result = ImportDataFile(kind, &report, rest);
        // A file without a row of the kind leaves everything as it was.
        if (result == 0 && report.stored == 0) std::copy(fields.begin(), fields.end(), UserHeaderFields);
        // A refused file (another kind's, in another encoding, with lines
        // that a CR alone ends) was not read at all.
        if (!IsFileRefusal(result)) g_phoneBookLoaded = 1;
    }
    // The rest of a file past what is read, of any size when chosen by
    // mistake, is read to count its rows with the web editor's pages free.
    rest.CountRowsNotRead(report);
    busy.Leave();
    if (report.notStored > 0) report.firstLine += lineOffset;
    if (report.inPart > 0) report.firstInPartLine += lineOffset;
    if (report.commaInCell > 0) report.firstCommaInCellLine += lineOffset;
    if (report.openQuote > 0) report.firstOpenQuoteLine += lineOffset;
    ShowFileReadMessage(m_owner, result, report,
                        kind == DATA_FILE_SPEED_DIAL ? APP_FILE_NO_SPEED_DIAL_ROWS : APP_FILE_NO_EXTENSION_ROWS);
}

bool PhoneBookFileForm::ConvertDocument(const std::string& path, const std::string& dataPath, int kind,
                                        int& lineOffset) {
    // Of a file of any size only its first PHONE_BOOK_DOCUMENT_LIMIT bytes
    // are read.
    BinaryFile data;
    std::string document;
    const bool read = ReadWholeFile(path, document, PHONE_BOOK_DOCUMENT_LIMIT + 1);
    const bool cut = document.size() > PHONE_BOOK_DOCUMENT_LIMIT;
    if (cut) document.resize(PHONE_BOOK_DOCUMENT_LIMIT);
    if (!read || !data.Create(dataPath)) {
        ShowError(APP_FILE_MISSING);
        return false;
    }
    const DocumentFound found = FindInDocument(document, read);
    FileReadReport refused;
    if (const int refusal = DocumentRefusal(kind, found, refused)) {
        data.Close();
        ShowFileReadMessage(m_owner, refusal, refused, nullptr);
        return false;
    }

    // The data file's header record is the USER line with the first two bytes
    // of the header line after it; the line is cut or filled to its length,
    // so that the record never reaches into the rows. The rows follow in the
    // order of the document's.
    std::string converted(found.user);
    converted.resize(USER_LINE_LENGTH, ' ');
    const char* const rowsTag = DocumentRowsTag(kind);
    const bool speedDial = kind == DATA_FILE_SPEED_DIAL;
    CXmlDocumentReader reader;
    bool converts = true;
    if (reader.LoadText(document) == 1) {
        std::vector<std::string> elements = reader.FindElements(rowsTag);
        // The rows as the file's bytes give them, not as code page 932
        // writes the characters back.
        if (!elements.empty()) elements[0] = ElementTextAsWritten(document, rowsTag, elements[0]);
        converted +=
            speedDial ? SpeedDialCsvFromXml(elements, XML_SOURCE_FILE) : ExtensionCsvFromXml(elements, XML_SOURCE_FILE);
    } else {
        // A document that is no well-formed XML: its rows by its lines, as
        // text mode reads them.
        std::string text;
        converts = ReadTextFile(path, text, PHONE_BOOK_DOCUMENT_LIMIT);
        converted += speedDial ? SpeedDialCsvFromText(text) : ExtensionCsvFromText(text);
    }
    const bool written = converts && data.Write(converted.data(), converted.size());
    if (!data.Close() || !written) {
        ShowError(APP_FILE_DATA_READ_FAILED);
        return false;
    }
    lineOffset = DocumentLineOffset(kind, document, converted);
    return true;
}

void PhoneBookFileForm::SavePhoneBookFile() {
    const int kind = g_phoneBookFileKind;
    const KindFiles files = FilesOf(kind);
    std::optional<std::string> path = ChooseFile(SaveDialogRequest(files.filter, files.suffix));
    if (!path) return;
    g_chosenFileFolder = FolderOfPath(*path);

    uint64_t needed;
    {
        std::lock_guard lock(ImageLock);
        needed = PhoneBookSaveBytesNeeded(kind);
    }
    // A failed query lets the save go on: the checked writes tell.
    std::optional<uint64_t> free = FreeDiskBytes(g_chosenFileFolder);
    if (free && *free < needed) {
        ShowError(APP_DISK_SPACE_SHORT);
        return;
    }

    BusyScope busy(m_busy);
    if (!SaveChosenFile(*path, kind)) ShowError(APP_FILE_DATA_SAVE_FAILED);
}

bool PhoneBookFileForm::SaveChosenFile(const std::string& path, int kind) {
    const std::string name = NameOfPath(path);
    const bool csv = HasCsvExtension(name);
    // The data files' path limit holds for the path that the user chose,
    // not for the longer names of the files written on the way.
    if (csv && path.size() > DATA_FILE_PATH_LIMIT) return false;
    ReplacementFile target;
    if (!target.Create(path)) return false;

    // The data file of the kind is written apart first; a CSV file is that
    // data file, a document is written from it.
    ScratchFile transfer;
    if (!transfer.Create()) return false;
    std::lock_guard lock(ImageLock);
    SetDataFileLocation(FolderOfPath(transfer.Path()), NameOfPath(transfer.Path()));
    bool written = ExportDataFile(kind) == 0;
    if (written && csv) {
        written = CopyFileBytes(transfer.Path(), target.Path());
    } else if (written) {
        written = (kind == DATA_FILE_SPEED_DIAL ? WriteSysTanXml(transfer.Path(), target.Path())
                                                : WriteNaisenXml(transfer.Path(), target.Path())) == 1;
    }
    SetDataFileLocation(g_chosenFileFolder, name);
    return written && target.Commit();
}
