/*
 * Carries a file operation from its dialog to its closing message. A path to read comes out of
 * ChooseFileToRead; once a reader has worked on it, FileReadMessage turns the reader's result and
 * report into text and ShowFileReadMessage boxes it. A save takes the finished bytes and tells its
 * own failure. ScratchFile stands apart and owns one temporary file through its path. Paths are
 * UTF-8 while message texts are Shift_JIS, so a path is converted before it enters a text.
 */
#include "app/file_choice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/texts.h"
#include "phonebook/data_files.h"
#include "phonebook/text_file.h"
#include "platform/message_box.h"
#include "platform/sjis.h"
#include "platform/text_format.h"

namespace {

// A path that names something that exists (a file or a folder).
bool PathExists(const std::string& path) {
    struct stat info {};
    // stat follows links, so a link whose target is gone counts as not existing.
    return ::stat(path.c_str(), &info) == 0;
}

// Only a regular file is read: a folder, a device or a pipe chosen by
// mistake is refused at once (a pipe would not even open until something
// wrote to it).
bool CanBeRead(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    BinaryFile file;
    // A trial opening only: the reader opens the path again later, so it must still cope with a
    // file that has gone by then.
    return file.OpenForReading(path);
}

FileDialogRequest Request(FileDialogMode mode, const char* title, const char* filter, const char* suffix) {
    FileDialogRequest request;
    request.mode = mode;
    request.title = title;
    request.filter = filter;
    request.defaultSuffix = suffix;
    return request;
}

}  // namespace

FileDialogRequest OpenDialogRequest(const char* filter, const char* defaultSuffix) {
    return Request(FileDialogMode::Open, APP_FILE_OPEN_TITLE, filter, defaultSuffix);
}

FileDialogRequest SaveDialogRequest(const char* filter, const char* defaultSuffix) {
    return Request(FileDialogMode::Save, APP_FILE_SAVE_TITLE, filter, defaultSuffix);
}

std::optional<std::string> ChooseFileToRead(const FileDialogRequest& request, WindowHandle owner) {
    // Only a cancel or a readable file ends the loop. Existence is tested first because CanBeRead
    // is also false for a missing file, which would then get the wrong message.
    for (;;) {
        std::optional<std::string> path = ChooseFile(request);
        if (!path) return std::nullopt;
        if (!PathExists(*path)) {
            ShowMessageBox(owner, APP_FILE_NOT_FOUND, APP_FILE_NOT_FOUND_CAPTION, MB_OK, MB_ICONWARNING);
        } else if (!CanBeRead(*path)) {
            ShowMessageBox(owner, APP_FILE_NOT_READABLE, APP_FILE_NOT_READABLE_CAPTION, MB_OK, MB_ICONWARNING);
        } else {
            return path;
        }
    }
}

bool SaveChosenFile(WindowHandle owner, const std::string& path, const std::string& bytes) {
    ReplacementFile target;
    FolderRefusal refusal;
    // The order matters, and the first step that fails skips the rest: Commit is reached only
    // after all the bytes were written. The refusal is handed to Create alone, so it describes the
    // folder and not a failed write.
    if (target.Create(path, 0666, &refusal) && target.Write(bytes) && target.Commit()) return true;
    // A refused folder, or what stands under the name, is told with what to
    // do; any other failure as the save's failure.
    std::string text;
    // A missing folder has no permissions to mend, so it is left out here and falls through to the
    // next test and, if that finds nothing, to the general message.
    if (refusal.fault != FolderFault::NONE && refusal.fault != FolderFault::MISSING) {
        const std::string chmod = FolderChmodRemedy(refusal);
        // The remedy is the chmod advice when FolderChmodRemedy has one, otherwise the advice in
        // APP_SAVE_OWN_FOLDER_REMEDY.
        text =
            FillIn(APP_SAVE_FOLDER_REFUSED_FORMAT, {Utf8ToCp932(refusal.path), FolderFaultText(refusal),
                                                    chmod.empty() ? std::string(APP_SAVE_OWN_FOLDER_REMEDY) : chmod});
    } else if (const char* found = FoundFileText(target.Found())) {
        text = FillIn(APP_SAVE_FOLDER_REFUSED_FORMAT, {Utf8ToCp932(path), found, APP_SAVE_OWN_FOLDER_REMEDY});
    }
    // An empty text means that neither branch above found a particular cause.
    ShowMessageBox(owner, text.empty() ? APP_FILE_DATA_SAVE_FAILED : text.c_str(), ERROR_CAPTION, MB_OK,
                   MB_ICONWARNING);
    return false;
}

bool HasCsvExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    // Compares everything from the last dot to the end: "calls.csv" passes, while "calls.csv.bak",
    // "CALLS.CSV" and "a.csv/calls" do not.
    return dot != std::string::npos && name.compare(dot, std::string::npos, ".csv") == 0;
}

namespace {

// Any value but the first two gives the call-history name. RowsUnderHeaderLineText and
// RowsOfOtherShapeText therefore test report.kind for FILE_KIND_UNKNOWN before they name it.
const char* KindName(int kind) {
    return kind == FILE_KIND_SPEED_DIAL   ? APP_KIND_SPEED_DIAL
           : kind == FILE_KIND_EXTENSIONS ? APP_KIND_EXTENSIONS
                                          : APP_KIND_CALL_HISTORY;
}

// The button that reads a kind's files.
const char* KindButton(int kind) {
    return kind == FILE_KIND_SPEED_DIAL   ? APP_SPEED_DIAL_FILE_BUTTON
           : kind == FILE_KIND_EXTENSIONS ? APP_EXTENSION_FILE_BUTTON
                                          : APP_MENU_HISTORY_READ_BUTTON;
}

// The name of a separator found in place of commas, nullptr for another.
const char* SeparatorName(char separator) {
    // The caller must handle nullptr, since passing it on to a %s format would be undefined.
    switch (separator) {
        case '\t': return APP_FILE_SEPARATOR_TAB;
        case ';': return APP_FILE_SEPARATOR_SEMICOLON;
        case '|': return APP_FILE_SEPARATOR_BAR;
        case ' ': return APP_FILE_SEPARATOR_BLANK;
        default: return nullptr;
    }
}

// Appends a line made of a format and its values.
template <typename... Values>
void AppendLine(std::string& text, const char* format, Values... values) {
    // Holds 1023 bytes and the terminator; snprintf cuts a longer line. The values pass through
    // variadic arguments, so their types must match the format exactly and strings must come as
    // c_str(). No line end is added here; it has to be part of the format.
    char line[1024];
    std::snprintf(line, sizeof line, format, values...);
    text += line;
}

// Makes a terminated copy for %s. Callers use its c_str() inside the AppendLine call, where the
// temporary lives until the call is over.
std::string HeaderLineOf(int kind) { return std::string(KindHeaderLine(kind)); }

// A file whose header line holds a kind's columns out of order.
std::string ColumnsMovedText(const FileReadReport& report) {
    const std::string name(KindColumnName(report.kind, report.movedColumn));
    std::string place;
    // The place is worded first, as missing or misplaced, and then set as one value into the
    // sentence below. The cast to int is needed because a variadic call does not convert to the
    // type that the format expects.
    if (report.columnMissing)
        AppendLine(place, APP_FILE_COLUMN_MISSING_FORMAT, name.c_str());
    else
        AppendLine(place, APP_FILE_COLUMN_MISPLACED_FORMAT, int(report.movedColumn), name.c_str());
    std::string text;
    AppendLine(text, APP_FILE_COLUMNS_MOVED_FORMAT, KindName(report.kind), place.c_str(),
               HeaderLineOf(report.kind).c_str());
    return text;
}

// Rows that cannot be the rows of the kind they were read as, below its
// header line: their columns are out of the tool's order.
std::string RowsUnderHeaderLineText(const FileReadReport& report) {
    std::string text;
    AppendLine(text, APP_FILE_ROWS_UNDER_HEADER_LINE_FORMAT, KindName(report.readAs), KindName(report.readAs));
    if (report.kind != FILE_KIND_UNKNOWN) AppendLine(text, APP_FILE_ROWS_LOOK_LIKE_FORMAT, KindName(report.kind));
    // Closes the sentence begun above, whether or not the clause on what the rows look like was
    // added.
    text += APP_FILE_SENTENCE_END;
    AppendLine(text, APP_FILE_PUT_COLUMNS_BACK_FORMAT, HeaderLineOf(report.readAs).c_str());
    return text;
}

// Rows that cannot be the rows of the kind they were read as, without its
// header line: what the rows look like, and what to do.
std::string RowsOfOtherShapeText(const FileReadReport& report) {
    // With the right header line already above the rows, advice to add or replace one would
    // mislead, so that case is worded separately.
    if (report.headerLineAbove) return RowsUnderHeaderLineText(report);
    std::string text;
    if (report.otherHeaderLine)
        AppendLine(text, APP_FILE_OTHER_HEADER_LINE_FORMAT, KindName(report.readAs), KindName(report.readAs));
    else
        AppendLine(text, APP_FILE_NO_HEADER_LINE_FORMAT, KindName(report.readAs));
    if (report.kind != FILE_KIND_UNKNOWN) AppendLine(text, APP_FILE_ROWS_LOOK_LIKE_FORMAT, KindName(report.kind));
    text += APP_FILE_SENTENCE_END;
    // Another button can be suggested only when the rows were recognised as some kind. The advice
    // on the header line of the kind read follows in either case.
    if (report.kind != FILE_KIND_UNKNOWN)
        AppendLine(text, APP_FILE_USE_BUTTON_FORMAT, KindName(report.kind), KindButton(report.kind));
    // Both formats receive the same two values, so they must keep the same placeholders in the
    // same order.
    AppendLine(text, report.otherHeaderLine ? APP_FILE_REPLACE_HEADER_LINE_FORMAT : APP_FILE_PUT_HEADER_LINE_FORMAT,
               KindName(report.readAs), HeaderLineOf(report.readAs).c_str());
    return text;
}

}  // namespace

// Works in two stages. A non-zero result is a refusal and returns from the switch with its own
// text; result 0 goes on to the row counts. The notice keeps only a pointer to its caption, so a
// caption must be a constant that outlives it.
std::optional<FileReadNotice> FileReadMessage(int result, const FileReadReport& report, const char* noRowsText) {
    const auto error = [](std::string text) { return FileReadNotice{std::move(text), ERROR_CAPTION}; };
    std::string text;
    switch (result) {
        case 0: break;
        case FILE_READ_NOT_SHIFT_JIS:
            switch (report.encoding) {
                case OtherEncoding::EucJp: return error(APP_FILE_EUC_JP);
                case OtherEncoding::Iso2022Jp: return error(APP_FILE_ISO_2022_JP);
                case OtherEncoding::Utf8OfLatin1: return error(APP_FILE_UTF8_OF_LATIN1);
                case OtherEncoding::Utf8OfWindows1252: return error(APP_FILE_UTF8_OF_WINDOWS_1252);
                // Leaves the inner switch only, so plain UTF-8 gets the general wording below, or
                // the header line one.
                case OtherEncoding::Utf8: break;
            }
            // When only the header line is at fault, the message quotes the line expected for the
            // kind being read.
            if (!report.headerLineOnly) return error(APP_FILE_NOT_SHIFT_JIS);
            AppendLine(text, APP_FILE_HEADER_LINE_NOT_SHIFT_JIS_FORMAT, HeaderLineOf(report.readAs).c_str());
            return error(text);
        case FILE_READ_UTF16: return error(APP_FILE_UTF16);
        case FILE_READ_CR_LINE_ENDS: return error(APP_FILE_CR_LINE_ENDS);
        case FILE_READ_DOCUMENT_BROKEN: return error(APP_FILE_DATA_READ_FAILED);
        case FILE_READ_OTHER_SEPARATOR:
            if (const char* name = SeparatorName(report.separator))
                AppendLine(text, APP_FILE_OTHER_SEPARATOR_FORMAT, name);
            else
                text = APP_FILE_NOT_COMMA_SEPARATED;
            return error(text + APP_FILE_SAVE_COMMA_SEPARATED);
        case FILE_READ_COLUMNS_MOVED: return error(ColumnsMovedText(report));
        case FILE_READ_ROWS_OF_OTHER_SHAPE: return error(RowsOfOtherShapeText(report));
        case FILE_READ_OTHER_KIND:
            return error(report.kind == FILE_KIND_SPEED_DIAL   ? APP_FILE_HOLDS_SPEED_DIAL
                         : report.kind == FILE_KIND_EXTENSIONS ? APP_FILE_HOLDS_EXTENSIONS
                                                               : APP_FILE_HOLDS_HISTORY);
        // Takes DATA_FILE_MISSING and every code without a case of its own, so a new refusal needs
        // a case here or it is told as a missing file.
        default: return error(APP_FILE_MISSING);
    }
    // Any one of these four counts brings up the summary. The counts of commas in cells and open
    // quotes do not; they only add detail to it.
    if (report.notStored > 0 || report.inPart > 0 || report.zerosLost > 0 || report.rewritten > 0) {
        text = "\n";
        if (report.stored > 0) AppendLine(text, APP_FILE_ROWS_READ_FORMAT, report.stored);
        if (report.inPart > 0)
            AppendLine(text, APP_FILE_ROWS_IN_PART_FORMAT, report.inPart, report.firstInPartLine,
                       report.firstInPartColumn);
        if (report.zerosLost > 0) {
            AppendLine(text, APP_FILE_ZEROS_LOST_FORMAT, report.zerosLost, report.firstZerosLostLine);
            text += APP_FILE_OPEN_COLUMNS_AS_TEXT;
        }
        if (report.rewritten > 0) {
            AppendLine(text, APP_FILE_REWRITTEN_FORMAT, report.rewritten, report.firstRewrittenLine,
                       report.firstRewrittenColumn);
            text += APP_FILE_OPEN_COLUMNS_AS_TEXT;
        }
        if (report.notStored > 0) AppendLine(text, APP_FILE_ROWS_NOT_READ_FORMAT, report.notStored, report.firstLine);
        if (report.commaInCell > 0)
            AppendLine(text, APP_FILE_COMMA_IN_CELL_FORMAT, report.commaInCell, report.firstCommaInCellLine);
        if (report.openQuote > 0)
            AppendLine(text, APP_FILE_OPEN_QUOTE_FORMAT, report.openQuote, report.firstOpenQuoteLine);
        // With 8 rows stored and 2 not, the caption is the warning; with 0 stored and 10 not, the
        // line on rows read is left out and the caption is the error.
        return FileReadNotice{text, report.stored > 0 ? APP_FILE_READ_WARNING_CAPTION : ERROR_CAPTION};
    }
    // Reached only when the four counts are zero, so nothing stored here means that the file
    // offered no rows at all, as an empty one does.
    if (report.stored == 0) return error(noRowsText);
    return std::nullopt;
}

void ShowFileReadMessage(WindowHandle owner, int result, const FileReadReport& report, const char* noRowsText) {
    // No notice means a complete read, which passes without a box.
    if (const auto notice = FileReadMessage(result, report, noRowsText))
        ShowMessageBox(owner, notice->text.c_str(), notice->caption, MB_OK, MB_ICONWARNING);
}

// ---- ScratchFile ---------------------------------------------------------------------

ScratchFile::~ScratchFile() { Remove(); }

bool ScratchFile::Create() {
    // Drops the file of an earlier Create, which would otherwise stay behind once m_path is
    // overwritten.
    Remove();
    // The error code overload reports a failure without throwing; /tmp is then used instead.
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) folder = "/tmp";
    std::string pattern = (folder / "pbx-XXXXXX").string();
    // mkstemp replaces the six X characters in place, so it needs a writable, terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    // m_path is still empty here, so Exists stays false after a failure. On success only the name
    // is kept and the descriptor is closed.
    if (fd < 0) return false;
    ::close(fd);
    m_path = name.data();
    return true;
}

void ScratchFile::Remove() {
    if (m_path.empty()) return;
    // The result is ignored and the path forgotten, so a file that is already gone does not matter
    // and a second Remove does nothing.
    std::remove(m_path.c_str());
    m_path.clear();
}
