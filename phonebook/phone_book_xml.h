// Phone-book XML files: the speed-dial list as a ".dat3" file and the
// extension phone book as a ".dat4" file, written from the transfer text
// file ("sys-tan.txt" / "naisen.txt") that the data-file layer has just
// written.
//
// Both are Shift_JIS XML documents: the declaration, "<root>", the date of
// saving in "<CHECK>", the user line (the same layout as the header record of
// a data file, from the image's user header fields and the same moment) in
// "<USER>", then the rows in "<systan>" / "<naisen>", "</root>" without a
// line end. The fixed lines end in CR LF. Rows are the source's lines after
// its first two that begin with a digit: in a ".dat3" each row's CR becomes
// "," CR and the rows follow one another separated by bare CRs (the 10,000th
// row keeps its bare CR without the comma); in a ".dat4" each row's CR
// becomes "," LF. In the rows "&", "<" and ">" are written as XML references
// when the document then loads as XML, so that a name holding "&" reads back
// as stored; a document that would not load as XML anyway keeps its rows
// unescaped, for the text converters that then read it.
#pragma once

#include <string>

// The whole document of a kind from the source's bytes.
std::string SysTanXmlFromSource(const std::string& source);
std::string NaisenXmlFromSource(const std::string& source);

// Reads the source file and writes the target file. 1, or 0 when the source
// cannot be read or the target cannot be written whole.
int WriteSysTanXml(const std::string& sourcePath, const std::string& targetPath);
int WriteNaisenXml(const std::string& sourcePath, const std::string& targetPath);
