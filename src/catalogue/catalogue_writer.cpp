// The catalogue's writer: what the reader reads back as the same catalogue.
#include <algorithm>
#include <string>

#include "catalogue/catalogue_format.h"
#include "catalogue/catalogue_words.h"
#include "platform/cp866.h"

namespace pm {

namespace {

// The name goes from its one-byte characters to UTF-8, and a quote or backslash gets a backslash
// before it, so that the closing quote can be told from one in the name: a"b is written "a\"b".
std::string QuotedName(std::string_view name) {
  std::string out = "\"";
  for (char byte : name) {
    if (byte == '"' || byte == '\\') out += '\\';
    // The cast comes first because char may be signed, and a byte from 0x80 up would then be
    // negative.
    AppendUtf8(out, GlyphOf(static_cast<std::uint8_t>(byte)));
  }
  return out + "\"";
}

void AppendNotes(std::string& out, const std::vector<std::string>& notes) {
  for (const std::string& note : notes) {
    out += note;
    out += '\n';
  }
}

// One command line as the listing shows it.
void AppendCommand(std::string& out, const CatalogueProgram& program, std::size_t i) {
  // Commands count from 1 in the text but from 0 in the vectors: a jump at index 0 with next 2 and
  // alt 3 gets the number 1 and ends in "2,3".
  out += std::to_string(i + 1);
  out += ' ';
  out += std::to_string(program.op[i]);
  if (program.op[i] != OpStop) {
    out += ' ';
    out += std::to_string(program.next[i]);
  }
  if (program.op[i] == OpJump) {
    out += ',';
    out += std::to_string(program.alt[i]);
  }
  out += '\n';
}

bool HasChecksOrTasks(const CatalogueText& text) {
  return std::any_of(text.programs.begin(), text.programs.end(),
                     [](const CatalogueProgram& p) { return p.task || !p.checks.empty(); });
}

bool HasStepLimits(const CatalogueText& text) {
  return std::any_of(text.programs.begin(), text.programs.end(),
                     [](const CatalogueProgram& p) { return p.steps > 0; });
}

// Step limits are asked for first: a text that has them may hold checks as well, and must still
// get the line for steps.
std::string_view FirstLine(const CatalogueText& text) {
  if (HasStepLimits(text)) return kCatalogueFirstLineWithSteps;
  return HasChecksOrTasks(text) ? kCatalogueFirstLineWithChecks : kCatalogueFirstLine;
}

}  // namespace

std::string CheckNotation(const CatalogueCheck& check) {
  const std::string before =
      std::string(kCatalogueCheckWord) + " " + FormatTapePicture(check.before) + " ";
  switch (check.kind) {
    case CatalogueCheck::Kind::kAligned:
      return before + std::string(kCatalogueAlignedArrow) + " " + FormatTapePicture(check.after);
    case CatalogueCheck::Kind::kShifted:
      return before + std::string(kCatalogueShiftedArrow) + " " + FormatTapePicture(check.after);
    // The word stands where the other kinds have a tape; it cannot be taken for one, since a
    // picture has no letter but v.
    case CatalogueCheck::Kind::kFault:
      return before + std::string(kCatalogueAlignedArrow) + " " + std::string(kCatalogueFaultWord);
  }
  return before;
}

std::string FormatCatalogue(const CatalogueText& text) {
  std::string out = std::string(FirstLine(text)) + "\n";
  for (const CatalogueProgram& program : text.programs) {
    out += "\n";
    AppendNotes(out, program.notes);
    out += std::string(program.task ? kCatalogueTaskWord : kCatalogueProgramWord) + " " +
           QuotedName(program.name);
    // Zero means no limit and is left out, by the same test as in HasStepLimits, so the word
    // appears only under the first line for steps.
    if (program.steps > 0)
      out += " " + std::string(kCatalogueStepsWord) + " " + std::to_string(program.steps);
    out += "\n";
    if (!program.task)
      for (std::size_t i = 0; i < program.op.size(); ++i) AppendCommand(out, program, i);
    for (const CatalogueCheck& check : program.checks) out += CheckNotation(check) + "\n";
  }
  // Sets the closing notes apart from the last entry; without notes the text ends with that entry.
  if (!text.trailing_notes.empty()) out += "\n";
  AppendNotes(out, text.trailing_notes);
  return out;
}

}  // namespace pm
