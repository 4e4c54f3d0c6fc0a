// Text from a file, or a file's name, quoted in a message on the terminal: control
// characters (C0, DEL, C1) and bytes that are no part of UTF-8 are written as escapes
// (\e, \t, \x9b), so that a file can never move the cursor, retitle or clear the terminal
// of whoever reads the message.
#pragma once

#include <string>
#include <string_view>

namespace pm {

std::string Printable(std::string_view text);

// A file's name so quoted: read in the locale's character set first (see FileNameText), so
// that a name typed under KOI8-R shows as its letters, not as escapes.
std::string PrintableFileName(std::string_view name);

}  // namespace pm
