// Looks up the terminal's capabilities once, keeps them as strings and flags, and fills in
// parameters when a caller asks for a sequence. Every lookup goes through tigetstr or tigetflag,
// which read the entry curses has loaded, so curses must be set up before a TerminfoCodes is built
// or TerminfoKeyRows is called. A string capability the terminal lacks is kept as an empty string,
// and the methods pick their fallbacks by testing for that. The key rows are built separately, by
// joining terminfo key names to rows of the key table.
#define NCURSES_WIDECHAR 1
#include "console/terminfo_codes.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <string_view>

#include "console/terminal_error.h"
#include "platform/messages.h"
#include "platform/printable.h"

namespace pm {

namespace {

// Padding ("$<5>") is for terminals of a speed no pseudo-terminal has; it is left out.
std::string WithoutPadding(const char* sequence) {
  std::string out;
  for (const char* c = sequence; *c != '\0'; ++c) {
    // Skips to the closing '>', which the loop's own step then passes, so "ab$<5>c" gives "abc".
    if (c[0] == '$' && c[1] == '<') {
      while (*c != '\0' && *c != '>') ++c;
      // An unclosed "$<" drops the rest; without this break the loop's step would run past the
      // terminating zero.
      if (*c == '\0') break;
    } else {
      out += *c;
    }
  }
  return out;
}

std::string Capability(const char* name) {
  const char* sequence = tigetstr(name);
  // tigetstr answers null for an absent capability and -1 for a name that is not a string
  // capability; both become empty.
  if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) return "";
  return WithoutPadding(sequence);
}

bool Flag(const char* name) {
  // tigetflag gives -1 for a name that is not a boolean capability, so a plain test for nonzero
  // would take that as true.
  return tigetflag(name) > 0;
}

std::string Repeated(const std::string& sequence, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += sequence;
  return out;
}

// An absent capability stays absent instead of reaching tiparm. The result is copied into a string
// at once, because tiparm reuses its buffer on the next call.
std::string WithParameters(const std::string& sequence, long first, long second = 0) {
  if (sequence.empty()) return "";
  const char* filled = tiparm(sequence.c_str(), first, second);
  return filled == nullptr ? "" : filled;
}

// The editing and function keys by their terminfo names and the key table's.
struct NamedKey {
  const char* capability;
  std::string_view key;
};
constexpr NamedKey kNamedKeys[] = {{"kcuu1", "Up"},
                                   {"kcud1", "Down"},
                                   {"kcub1", "Left"},
                                   {"kcuf1", "Right"},
                                   {"khome", "Home"},
                                   {"kend", "End"},
                                   {"kpp", "PgUp"},
                                   {"knp", "PgDn"},
                                   {"kich1", "Ins"},
                                   {"kdch1", "Del"},
                                   {"kf1", "F1"},
                                   {"kf2", "F2"},
                                   {"kf3", "F3"},
                                   {"kf4", "F4"},
                                   {"kf5", "F5"},
                                   {"kf6", "F6"},
                                   {"kf7", "F7"},
                                   {"kf8", "F8"},
                                   {"kf9", "F9"},
                                   {"kf10", "F10"},
                                   {"kf11", "F11"},
                                   {"kf12", "F12"},
                                   {"kent", "Keypad Enter"},
                                   {"kcbt", "Shift+Tab"}};

const KeyRow* TableRowNamed(std::string_view name) {
  for (const KeyRow& row : KeyTable())
    if (row.name == name) return &row;
  return nullptr;
}

}  // namespace

std::vector<KeyRow> TerminfoKeyRows() {
  std::vector<KeyRow> rows;
  for (const NamedKey& named : kNamedKeys) {
    const std::string sequence = Capability(named.capability);
    const KeyRow* key = TableRowNamed(named.key);
    // A key that sends a single byte, or a sequence not begun by ESC, gets no row, nor does a name
    // the key table lacks.
    if (sequence.size() < 2 || sequence[0] != '\x1b' || key == nullptr) continue;
    // Only the sequence comes from terminfo; family, name and bytes are those of the table's row,
    // so the key means the same to the program however the terminal sends it.
    rows.push_back({key->family, key->name, sequence, key->bytes});
  }
  return rows;
}

TerminfoCodes::TerminfoCodes()
    : move_to_(Capability("cup")),
      move_to_column_(Capability("hpa")),
      set_af_(Capability("setaf")),
      set_ab_(Capability("setab")),
      set_f_(Capability("setf")),
      set_b_(Capability("setb")),
      bold_(Capability("bold")),
      reverse_(Capability("rev")),
      blink_(Capability("blink")),
      normal_(Capability("sgr0")),
      erase_rest_(Capability("el")),
      erase_cells_(Capability("ech")),
      original_colours_(Capability("op")),
      normal_cursor_(Capability("cnorm")),
      enter_insert_(Capability("smir")),
      exit_insert_(Capability("rmir")),
      insert_cells_(Capability("ich")),
      insert_cell_(Capability("ich1")),
      delete_rows_(Capability("dl")),
      delete_row_(Capability("dl1")),
      insert_rows_(Capability("il")),
      insert_row_(Capability("il1")),
      erases_in_colour_(Flag("bce")),
      scrolls_at_last_cell_(Flag("am") && !Flag("xenl")) {
  if (move_to_.empty())
    throw TerminalError(Format(_("this terminal cannot place the cursor (TERM=%s)"),
                               Printable(TermName()).c_str()));
}

std::string TerminfoCodes::MoveTo(int row, int column) const {
  // Callers count rows and columns from 1 and terminfo from 0: the top left cell, 1 and 1, is
  // passed as 0 and 0.
  return WithParameters(move_to_, row - 1, column - 1);
}

std::string TerminfoCodes::MoveToColumn(int column) const {
  return WithParameters(move_to_column_, column - 1);
}

std::string TerminfoCodes::Foreground(int colour) const {
  if (!set_af_.empty()) return WithParameters(set_af_, colour);
  // The swap covers the low three bits only, and the bright bit is put back: colour 12 becomes
  // kColourSwap[4] with 8 added.
  return WithParameters(set_f_, kColourSwap[colour & 7] | (colour & 8));
}

std::string TerminfoCodes::Background(int colour) const {
  if (!set_ab_.empty()) return WithParameters(set_ab_, colour);
  // Unlike the foreground, this fallback drops the bright bit, so colour 12 is sent as colour 4.
  return WithParameters(set_b_, kColourSwap[colour & 7]);
}

std::string TerminfoCodes::EraseCells(int count) const {
  // Without erasing in the current colour, the erased cells would not take the background in
  // force, so the sequence is withheld.
  return erases_in_colour_ ? WithParameters(erase_cells_, count) : "";
}

TerminalCodes::GlyphInsertion TerminfoCodes::InsertGlyph() const {
  // Insert mode is used only when it can also be left; otherwise later output would go on pushing
  // cells aside. The other two ways open one blank cell and need nothing afterwards.
  if (!enter_insert_.empty() && !exit_insert_.empty()) return {enter_insert_, exit_insert_};
  if (!insert_cells_.empty()) return {WithParameters(insert_cells_, 1), ""};
  return {insert_cell_, ""};
}

std::string TerminfoCodes::DeleteRows(int count) const {
  // With only the single-row form, a count of 3 sends it three times; with neither form the result
  // is empty.
  return delete_rows_.empty() ? Repeated(delete_row_, count) : WithParameters(delete_rows_, count);
}

std::string TerminfoCodes::InsertRows(int count) const {
  return insert_rows_.empty() ? Repeated(insert_row_, count) : WithParameters(insert_rows_, count);
}

}  // namespace pm
