// Text from a file, or a file's name, quoted in a message on the terminal: control
// characters (C0, DEL, C1) and bytes that are no part of UTF-8 are written as escapes
// (\e, \t, \x9b), so that a file can never move the cursor, retitle or clear the terminal
// of whoever reads the message.
#pragma once

#include <string>
#include <string_view>

namespace pm {

std::string Printable(std::string_view text);

}  // namespace pm
