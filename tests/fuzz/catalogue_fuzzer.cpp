// libFuzzer entry: arbitrary bytes as a catalogue file. The parser must never crash; a file it
// refuses leaves the text empty, names a line of the file and says why without quoting any
// control character raw; a file it takes, once written back, is in the writer's form: it
// reads again as the same catalogue and writes back to the very same bytes. Read for checks,
// it has no trouble and no note exactly when the strict reader takes it, and then the same
// programs.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalogue/catalogue_format.h"

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

bool SameProgram(const pm::CatalogueProgram& a, const pm::CatalogueProgram& b) {
  return a.name == b.name && a.op == b.op && a.next == b.next && a.alt == b.alt &&
         a.notes == b.notes;
}

bool SameText(const pm::CatalogueText& a, const pm::CatalogueText& b) {
  if (a.programs.size() != b.programs.size() || a.trailing_notes != b.trailing_notes) return false;
  for (std::size_t i = 0; i < a.programs.size(); ++i)
    if (!SameProgram(a.programs[i], b.programs[i])) return false;
  return true;
}

std::size_t LineCount(std::string_view file) {
  std::size_t lines = 0;
  for (char c : file) lines += c == '\n';
  return lines + 1;
}

// The reader for checks against the strict one: `taken` and `text` are the strict reader's.
void CompareReaderForChecks(std::string_view file, bool taken, const pm::CatalogueText& text) {
  pm::CheckedCatalogue read;
  pm::CatalogueError error;
  const bool whole = pm::ParseCatalogueForChecks(file, read, error);
  if (whole && read.troubles.size() != read.text.programs.size())
    Broken("read for checks, not one trouble per entry");
  bool clean = whole && read.notes.empty();
  for (const pm::EntryTrouble& trouble : read.troubles)
    clean = clean && trouble.commands.line == 0 && trouble.checks.line == 0;
  if (clean != taken) Broken("the reader for checks and the strict reader disagree on a file");
  if (taken && !SameText(text, read.text))
    Broken("the reader for checks reads another catalogue than the strict reader");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  pm::CatalogueText text;
  pm::CatalogueError error;
  const bool taken = pm::ParseCatalogue(file, text, error);
  CompareReaderForChecks(file, taken, text);
  if (!taken) {
    if (!text.programs.empty() || !text.trailing_notes.empty())
      Broken("a refused file left programs or notes behind");
    if (error.line < 0 || static_cast<std::size_t>(error.line) > LineCount(file))
      Broken("a refusal names a line the file does not have");
    if (error.what.empty()) Broken("a refusal without a reason");
    for (const char c : error.what)
      if ((c >= 0 && c < 32) || c == 127) Broken("a refusal quotes a control character raw");
    return 0;
  }
  const std::string written = pm::FormatCatalogue(text);
  pm::CatalogueText again;
  if (!pm::ParseCatalogue(written, again, error)) {
    std::fprintf(stderr, "line %d: %s\n", error.line, error.what.c_str());
    Broken("the written form of an accepted file is refused");
  }
  if (!SameText(text, again)) Broken("the written form reads as another catalogue");
  if (pm::FormatCatalogue(again) != written) Broken("writing the written form changes it");
  return 0;
}
