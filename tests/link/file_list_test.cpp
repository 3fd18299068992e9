/*
 * Pins the text of the file list document that tells the unit which files to transfer, and the
 * table of tags behind it. A transfer direction, a host and a list of names go in; a name found in
 * the table becomes one tagged line. The documents are compared byte for byte, so CRLF line ends
 * and the order of the lines are part of the format.
 */
#include <gtest/gtest.h>

#include "link/file_list.h"
#include "link/unit_link.h"

TEST(FileList, PhoneBookReadListsExtensionThenSpeedDialWithTheUnitHost) {
    EXPECT_EQ(FileListDocument(TRANSFER_DOWNLOAD, "127.0.0.1", {"naisen.txt", "sys-tan.txt"}),
              "<root>\r\n<UD-TYPE>DOWNLOAD</UD-TYPE>\r\n<NAISEN>127.0.0.1/naisen.txt</NAISEN>\r\n"
              "<SYS-TAN>127.0.0.1/sys-tan.txt</SYS-TAN>\r\n</root>\r\n");
}

TEST(FileList, CallHistoryReadHasOneNaityakLine) {
    // The tag isn't simply the file name in upper case: naityaklog.txt goes under NAITYAK.
    EXPECT_EQ(FileListDocument(TRANSFER_DOWNLOAD, "pbx-1", {"naityaklog.txt"}),
              "<root>\r\n<UD-TYPE>DOWNLOAD</UD-TYPE>\r\n"
              "<NAITYAK>pbx-1/naityaklog.txt</NAITYAK>\r\n</root>\r\n");
}

TEST(FileList, WriteListsEveryNameInOrderTheRepeatedLastOneTwice) {
    EXPECT_EQ(FileListDocument(TRANSFER_UPLOAD, "10.0.0.5", {"sys-tan0000.txt", "sys-tan0500.txt", "sys-tan0500.txt"}),
              "<root>\r\n<UD-TYPE>UPLOAD</UD-TYPE>\r\n"
              "<SYS-TAN0000>10.0.0.5/sys-tan0000.txt</SYS-TAN0000>\r\n"
              "<SYS-TAN0500>10.0.0.5/sys-tan0500.txt</SYS-TAN0500>\r\n"
              "<SYS-TAN0500>10.0.0.5/sys-tan0500.txt</SYS-TAN0500>\r\n</root>\r\n");
}

TEST(FileList, TagsMatchByCanonicalNameOnly) {
    struct Case {
        const char* name;
        const char* tag;  // nullptr: no line
        const char* canonical;
    } cases[] = {
        {"SYS-TAN0500.TXT", "SYS-TAN0500", "sys-tan0500.txt"},  // upper case gets the canonical name
        {"sys-tan9500.txt", "SYS-TAN9500", "sys-tan9500.txt"},
        {"sys-tan.txt", "SYS-TAN", "sys-tan.txt"},
        {"naisen344.txt", "NAISEN344", "naisen344.txt"},
        {"naisen.txt", "NAISEN", "naisen.txt"},
        {"NaityakLog.txt", "NAITYAK", "naityaklog.txt"},
        {"sys-tan0100.txt", nullptr, nullptr},  // begins like "SYS-TAN", is not it
        {"sys-tan0500.txt.bak", nullptr, nullptr},
        {"naisen999.txt", nullptr, nullptr},
        {"naityak.txt", nullptr, nullptr},
        {"data-set.txt", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const FileListTag* t = FindFileListTag(c.name);
        if (!c.tag) {
            EXPECT_EQ(t, nullptr) << c.name;
            continue;
        }
        // ASSERT leaves the test here on a null result, before t is dereferenced below.
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->tag, c.tag) << c.name;
        EXPECT_EQ(t->canonical, c.canonical) << c.name;
    }
    // Adding or removing a tag in the table means changing this count too.
    EXPECT_EQ(FileListTags().size(), 27u);
}

TEST(FileList, UntaggedNamesGetNoLine) {
    // With no line to write, the root element and the UD-TYPE line still go out.
    EXPECT_EQ(FileListDocument(TRANSFER_UPLOAD, "h", {"sys-tan0100.txt"}),
              "<root>\r\n<UD-TYPE>UPLOAD</UD-TYPE>\r\n</root>\r\n");
}
