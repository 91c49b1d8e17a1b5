#pragma once
// How the writer puts program texts (UTF-8) into a PDF file.
#include <string>
#include <string_view>

namespace PDF {

// The bytes of a document-information text: PDFDocEncoding when every character has a
// code there, otherwise UTF-16BE behind a byte-order mark.
std::string EncodeTextString(std::string_view utf8);

// A literal string's bytes with the backslash escapes that keep parentheses,
// backslashes and line ends from ending or changing the string.
std::string EscapeLiteral(std::string_view bytes);

// A name's characters as a PDF name token (without the leading slash): bytes outside
// the printable ASCII range and the delimiters become #xx.
std::string EscapeName(std::string_view bytes);

}  // namespace PDF
