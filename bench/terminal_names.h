// The virtual terminal of the tests, under the short names the benchmark uses.
#pragma once

#include "support/virtual_terminal.h"

namespace bench {

using pm::test::Rendition;
using pm::test::TermCell;
using pm::test::TermCursor;
using pm::test::TermScreen;
using pm::test::Utf8Length;
using pm::test::VirtualTerminal;
inline constexpr int kRows = pm::test::kTermRows;
inline constexpr int kColumns = pm::test::kTermColumns;

}  // namespace bench
