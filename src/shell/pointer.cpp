#include "shell/pointer.h"

#include <span>
#include <string_view>

#include "console/glyphs.h"
#include "console/keys.h"
#include "help/texts.h"
#include "machine/run_screen.h"
#include "machine/state.h"
#include "machine/tape_view.h"
#include "shell/editor.h"
#include "shell/kit.h"

namespace pm {

namespace {

std::string Scan(std::uint8_t scan) {
  return std::string{'\0', static_cast<char>(scan)};
}

const std::string kEnter(1, static_cast<char>(kKeyEnter));
const std::string kEsc(1, static_cast<char>(kKeyEsc));

bool TextAt(const TextScreen& screen, int column, int row, std::string_view text) {
  if (column < 1 || column - 1 + static_cast<int>(text.size()) > kScreenColumns) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (screen.At(column + static_cast<int>(i), row).byte != static_cast<std::uint8_t>(text[i]))
      return false;
  return true;
}

// A selector waits where both its pointers stand on one of its rows; that row.
int SelectorRow(const TextScreen& screen, const SelectorPlace& at) {
  for (int row = at.first_row; row <= at.last_row; row += kSelectorRowStep)
    if (screen.At(at.left_column, row).byte == kSignRight &&
        screen.At(at.right_column, row).byte == kSignLeft)
      return row;
  return 0;
}

// An item is its row between the pointers: the arrows that move the pointer there, then
// Enter. Outside the items nothing.
std::string ChooseItem(const SelectorPlace& at, int pointer_row, int column, int row) {
  if (column < at.left_column || column > at.right_column) return "";
  if (row < at.first_row || row > at.last_row || (row - at.first_row) % kSelectorRowStep != 0)
    return "";
  std::string keys;
  for (int r = pointer_row; r < row; r += kSelectorRowStep) keys += Scan(kScanDown);
  for (int r = pointer_row; r > row; r -= kSelectorRowStep) keys += Scan(kScanUp);
  return keys + kEnter;
}

bool IsEditor(const TextScreen& screen) {
  for (const PlacedText& text : kEditorKeyTexts)
    if (!TextAt(screen, text.column, text.row, text.text)) return false;
  return true;
}

// The cell whose box holds the click: its columns between the rules, rows 2 to 4.
bool ShownCellAt(int column, int row, int& cell) {
  if (row < kTapeRow - 1 || row > kTapeRow + 1) return false;
  for (int k = kFirstShownCell; k <= kLastShownCell; ++k) {
    const int middle = ShownCellColumn(k);
    if (column >= middle - 1 && column <= middle + 2 && column < kScreenColumns) {
      cell = k;
      return true;
    }
  }
  return false;
}

// A cell beside the head comes under it as that many arrows would bring it; the cell under
// the head is marked or erased, whichever it can be.
std::string EditCell(const TextScreen& screen, int column, int row) {
  int cell = 0;
  if (!ShownCellAt(column, row, cell)) return "";
  if (cell == 0) {
    const bool marked = screen.At(ShownCellColumn(0), kTapeRow).byte == MarkChar;
    return Scan(marked ? kScanUp : kScanDown);
  }
  std::string keys;
  for (int i = 0; i < (cell > 0 ? cell : -cell); ++i)
    keys += Scan(cell > 0 ? kScanRight : kScanLeft);
  return keys;
}

struct Page {
  std::span<const std::string_view> rows;
  std::size_t plain_rows;
};

constexpr Page kPages[] = {
    {help::kIntroPage1, help::kIntroPage1PlainRows},
    {help::kIntroPage2, help::kIntroPage2PlainRows},
    {help::kHelpMainMenuPage1, help::kHelpMainMenuPage1PlainRows},
    {help::kHelpMainMenuPage2, help::kHelpMainMenuPage2PlainRows},
    {help::kHelpModesMenuPage, help::kHelpModesMenuPagePlainRows},
    {help::kHelpRunModesPage, help::kHelpRunModesPagePlainRows},
    {help::kHelpInitialDataPage, help::kHelpInitialDataPagePlainRows},
};

const Page* PageShown(const TextScreen& screen) {
  for (const Page& page : kPages) {
    bool same = true;
    for (std::size_t i = 0; same && i < page.rows.size(); ++i)
      same = TextAt(screen, 1, static_cast<int>(i) + 1, page.rows[i]);
    if (same) return &page;
  }
  return nullptr;
}

bool NamesEsc(std::string_view prompt) {
  return prompt.find("ESC") != std::string_view::npos;
}

// A page goes on as its prompts say: a click on a prompt naming ESC is ESC; elsewhere it is
// the any key a page asks for, or ESC on a page that leaves on ESC alone.
std::string GoOn(const Page& page, int row) {
  const auto prompts = page.rows.subspan(page.plain_rows);
  const std::size_t at = static_cast<std::size_t>(row - 1);
  if (at >= page.plain_rows && at < page.rows.size() && NamesEsc(page.rows[at])) return kEsc;
  for (std::string_view prompt : prompts)
    if (!NamesEsc(prompt)) return kEnter;
  return kEsc;
}

}  // namespace

std::string KeysForClick(const TextScreen& screen, int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return "";
  // The speed box stands over the run-modes menu: it is looked for first.
  if (const int at = SelectorRow(screen, kSpeedSelector); at != 0)
    return ChooseItem(kSpeedSelector, at, column, row);
  if (const int at = SelectorRow(screen, kItemSelector); at != 0)
    return ChooseItem(kItemSelector, at, column, row);
  if (IsEditor(screen)) return EditCell(screen, column, row);
  if (TextAt(screen, kListingHeaderColumn, kListingHeaderRow, kListingHeader)) return kEnter;
  if (const Page* page = PageShown(screen)) return GoOn(*page, row);
  return "";
}

}  // namespace pm
