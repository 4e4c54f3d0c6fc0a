#include "entry/entry_screen.h"

#include <string>

#include "catalogue/catalogue_store.h"
#include "console/colours.h"
#include "console/console.h"
#include "entry/number_field.h"
#include "platform/cp866.h"
#include "platform/printable.h"
#include "shell/kit.h"

namespace pm {

// A name a catalogue file holds can be typed on the entry screen, and the other way round.
static_assert(kMaxProgramName == kMaxTextLine);

namespace {

constexpr int kGridRows = 10;
// The name box's messages are wiped with this many blanks.
constexpr int kNameBoxWidth = 30;
constexpr int kMessageMs = 1500;
constexpr int kHintMs = 1000;
constexpr std::uint8_t kDelete = 'd', kRestore = 'u';

constexpr std::string_view kNamePrompt = "Введите имя новой программы:"_cp;
constexpr std::string_view kNameTaken = "Такая программа уже есть      "_cp;
constexpr std::string_view kDeleteOrRestore = "удалить(d),восстановить(u)"_cp;
constexpr std::string_view kDeleted = "ПРОГРАММА УДАЛЕНА              "_cp;
constexpr std::string_view kNoRoom = "НЕТ МЕСТА ДЛЯ НОВОЙ ПРОГРАММЫ"_cp;
constexpr std::string_view kReadOnlyCatalogue = "КАТАЛОГ ТОЛЬКО ДЛЯ ЧТЕНИЯ"_cp;
constexpr std::string_view kCatalogueNotSaved = "КАТАЛОГ НЕ ЗАПИСАН"_cp;
constexpr std::string_view kFileRemoved =
    "Другая программа удалила или переместила файл каталога:"_cp;
constexpr std::string_view kFileReplaced = "Другая программа заменила файл каталога:"_cp;
constexpr std::string_view kFileChanged = "Другая программа изменила файл каталога:"_cp;
constexpr std::string_view kKeptIn = "Каталог записан в файл:"_cp;
constexpr std::string_view kPressAnyKey = "Нажмите любую клавишу..."_cp;
constexpr std::string_view kNameLabel = "    Имя новой программы:    "_cp;
constexpr std::string_view kHintTitle = "ПОДСКАЗКА:"_cp;
constexpr std::string_view kGridTitle = "ВВОД НОВОЙ ПРОГРАММЫ"_cp;
constexpr std::string_view kRestoredTitle = "Программа "_cp;
constexpr std::string_view kRestoredPrompt = "Для запуска пpогpаммы нажмите любую клавишу..."_cp;
constexpr std::string_view kSeeHint = "см.подсказку"_cp;
constexpr std::string_view kCheckFailed1 = "По-моему , у вас в программе ошибка... "_cp;
constexpr std::string_view kCheckFailed2 = "Нажмите любую клавишу и введите программу еще раз"_cp;

constexpr PlacedText kHintTexts[] = {
    {50, 4, "(коды команд)"_cp},
    {53, 6, "1 - шаг влево"_cp},
    {53, 7, "2 - шаг впpаво"_cp},
    {53, 8, "3 - пеpеход"_cp},
    {53, 9, "4 - поставить метку"_cp},
    {53, 10, "5 - стеpеть метку"_cp},
    {53, 11, "6 - стоп"_cp},
    {49, 12, "ENTER - ввод"_cp},
    {51, 13, "ESC - аваpийный выход"_cp},
    {48, 14, "пpобел - конец ввода"_cp},
};
constexpr PlacedText kGridTexts[] = {
    {15, 5, "Команда"_cp},
    {4, 7, "Адpес"_cp},
    {13, 7, "Код Оп."_cp},
    {25, 7, "Адpес пеpехода"_cp},
};

enum class Lookup { Deleted, Restored, New };
// How the operation-code field was left: with a code of 1 to 6, with Space or with ESC.
enum class OpCodeEnd { Code, Ended, Abandoned };

// A blinking heading, then the colours of the light grey screen with `foreground`.
void WriteBlinking(Context& ctx, int column, int row, std::string_view text, int foreground) {
  ctx.con.MoveCursor(column, row);
  ctx.con.SetForeground(kBlinkingBlack);
  ctx.con.WriteText(text);
  ctx.con.RestoreStartColors();
  ctx.con.SetBackground(kGreyBackground);
  ctx.con.SetForeground(foreground);
}

void AskForName(Context& ctx) {
  MachineState& st = ctx.st;
  ctx.con.SetBackground(kGreyBackground);
  ctx.con.SetForeground(kRed);
  FillScreen(ctx, 0);
  st.Restored = false;
  st.EnteredName.clear();
  st.ProgAborted[st.CurSlot] = false;
  DrawFrame(ctx, 45, 16, 78, 20);
  WriteBlinking(ctx, 47, 17, kNamePrompt, kRed);
  ctx.con.MoveCursor(47, 18);
  st.EnteredName = ctx.con.ReadTextLine();
}

// The rows below the grid that name the files when the saves go beside the catalogue's.
constexpr int kBesideTopRow = 21;
constexpr int kBesideRows = 5;
constexpr int kBesideColumn = 4;
constexpr int kBesideWidth = 76;  // to column 79: the screen's last cell is never written
constexpr std::string_view kCutMark = "..."_cp;

// A file's name as the screen can show it in `width` cells: the end, which has the name,
// is kept when the path is too long.
std::string ShownFileName(const std::string& utf8, std::size_t width) {
  const std::string shown = Utf8ToCp866Shown(Printable(utf8));
  if (shown.size() <= width) return shown;
  return std::string(kCutMark) + shown.substr(shown.size() - (width - kCutMark.size()));
}

// The saves go to a new file since another program took the catalogue's file over: both
// names, until a key says they were read.
void ShowKeptBeside(Context& ctx, const CatalogueStore::Beside& beside) {
  using Why = CatalogueStore::Beside::Why;
  const std::size_t name_width = kBesideWidth - 2;
  const std::string rows[kBesideRows] = {
      std::string(beside.why == Why::kRemoved    ? kFileRemoved
                  : beside.why == Why::kReplaced ? kFileReplaced
                                                 : kFileChanged),
      "  " + ShownFileName(beside.file, name_width),
      std::string(kKeptIn),
      "  " + ShownFileName(beside.kept, name_width),
      std::string(kPressAnyKey),
  };
  for (int i = 0; i < kBesideRows; ++i) WriteAt(ctx, kBesideColumn, kBesideTopRow + i, rows[i]);
  (void)ctx.con.WaitKey();
  for (int i = 0; i < kBesideRows; ++i)
    WriteAt(ctx, kBesideColumn, kBesideTopRow + i, std::string(kBesideWidth, ' '));
}

// A message in the name box for a moment, then wiped.
void ShowNameBoxMessage(Context& ctx, std::string_view message) {
  WriteAt(ctx, 47, 19, message);
  ctx.con.MessageShown();
  ctx.con.PauseMs(kMessageMs);
  WriteAt(ctx, 47, 19, std::string(kNameBoxWidth, ' '));
}

CatalogueStore::Kept TellStore(Context& ctx) {
  return ctx.store ? ctx.store->Keep(ctx.st) : CatalogueStore::Kept::kSaved;
}

void TellHowKept(Context& ctx, CatalogueStore::Kept kept) {
  if (kept == CatalogueStore::Kept::kSaved || kept == CatalogueStore::Kept::kUnsaved) return;
  ctx.con.SetBackground(kGreyBackground);
  ctx.con.SetForeground(kRed);
  if (kept == CatalogueStore::Kept::kBeside) {
    ShowKeptBeside(ctx, ctx.store->WhereBeside());
    return;
  }
  ShowNameBoxMessage(
      ctx, kept == CatalogueStore::Kept::kReadOnly ? kReadOnlyCatalogue : kCatalogueNotSaved);
}

// The deletion is kept before it is announced; a failure to keep it is told after.
void DeleteSlot(Context& ctx, int slot) {
  MachineState& st = ctx.st;
  st.LibOp[slot].Fill(0);
  st.LibNext[slot].Fill(0);
  st.LibAlt[slot].Fill(0);
  st.ProgName[slot].clear();
  const CatalogueStore::Kept kept = TellStore(ctx);
  ShowNameBoxMessage(ctx, kDeleted);
  TellHowKept(ctx, kept);
}

// Lists the stored program in the grid, then loads it into the working program.
void RestoreSlot(Context& ctx, int slot) {
  Console& con = ctx.con;
  MachineState& st = ctx.st;
  const ProgramWords& ops = st.LibOp[slot];
  for (int j = 1;; ++j) {
    const int row = j + 8;
    con.MoveCursor(6, row);
    con.WriteNumber(j);
    con.MoveCursor(15, row);
    con.WriteNumber(ops[j]);
    con.MoveCursor(28, row);
    if (ops[j] == OpStop) {
      con.WriteText("-");
    } else {
      con.WriteNumber(st.LibNext[slot][j]);
      if (ops[j] == OpJump) {
        WriteAt(ctx, 30, row, ",");
        con.MoveCursor(31, row);
        con.WriteNumber(st.LibAlt[slot][j]);
      }
    }
    if (j == st.ProgLen[slot]) {  // the end position: only the commands stay listed
      WriteAt(ctx, 5, row, std::string(30, ' '));
      break;
    }
    if (j == kGridRows) break;
  }
  st.WorkOp = st.LibOp[slot];
  st.WorkNext = st.LibNext[slot];
  st.WorkAlt = st.LibAlt[slot];
  st.Restored = true;
  st.RestoredSlot = static_cast<std::int16_t>(slot);
}

// Every slot that can hold a program is looked at, in order; declining one offers the next
// of the same name.
Lookup LookUpName(Context& ctx) {
  MachineState& st = ctx.st;
  for (int slot = 1; slot <= kCatalogueCapacity; ++slot) {
    if (st.EnteredName != st.ProgName[slot]) continue;
    WriteAt(ctx, 47, 17, kNameTaken);
    WriteAt(ctx, 47, 18, kDeleteOrRestore);
    st.LastKey = ctx.con.WaitKey();
    if (st.LastKey == kDelete) {
      DeleteSlot(ctx, slot);
      return Lookup::Deleted;
    }
    if (st.LastKey == kRestore) {
      RestoreSlot(ctx, slot);
      return Lookup::Restored;
    }
  }
  return Lookup::New;
}

void RefuseForWantOfRoom(Context& ctx) {
  ShowNameBoxMessage(ctx, kNoRoom);
  ctx.st.ProgAborted[ctx.st.CurSlot] = true;
}

void DrawEntryScreen(Context& ctx) {
  Console& con = ctx.con;
  WriteAt(ctx, 47, 17, kNameLabel);
  WriteAt(ctx, 47, 18, ctx.st.EnteredName);
  con.WriteText(std::string(24, ' '));
  DrawFrame(ctx, 45, 5, 75, 15);
  WriteBlinking(ctx, 52, 3, kHintTitle, kLightBlue);
  WritePlaced(ctx, kHintTexts);
  DrawFrame(ctx, 2, 4, 40, 20);
  WriteBlinking(ctx, 11, 3, kGridTitle, kLightBlue);
  WritePlaced(ctx, kGridTexts);
  for (int row : {6, 8})
    for (int c = 3; c <= 39; ++c) PutCharAt(ctx, c, row, '-');
}

void ShowRestoredBanner(Context& ctx) {
  WriteAt(ctx, 1, 3, kRestoredTitle);
  ctx.con.WriteText(ctx.st.EnteredName);
  ctx.con.WriteText(std::string(19, ' '));
  WriteAt(ctx, 2, 22, kRestoredPrompt);
  ctx.st.LastKey = ctx.con.WaitKey();
}

// The operation code of the current command, until it is 1 to 6 or the field is left.
OpCodeEnd ReadOpCode(Context& ctx) {
  MachineState& st = ctx.st;
  const int row = EntryScreenRow(st);
  for (;;) {
    ctx.con.MoveCursor(15, row);
    st.FieldKind = kOpCodeField;
    ReadNumberField(ctx, kOpCodeField, st.WorkOp[st.EntryCmd]);
    if (st.ProgAborted[st.CurSlot]) return OpCodeEnd::Abandoned;
    if (st.EntryEnded) return OpCodeEnd::Ended;
    const int code = st.WorkOp[st.EntryCmd];
    if (code >= OpLeft && code <= OpStop) return OpCodeEnd::Code;
    WriteAt(ctx, 15, row, kSeeHint);
    ctx.con.MessageShown();
    ctx.con.PauseMs(kHintMs);
    WriteAt(ctx, 15, row, std::string(kSeeHint.size(), ' '));
  }
}

// The addresses the code asks for; false when ESC abandoned the entry.
bool ReadAddresses(Context& ctx) {
  MachineState& st = ctx.st;
  const int row = EntryScreenRow(st);
  const int code = st.WorkOp[st.EntryCmd];
  ctx.con.MoveCursor(28, row);
  st.FieldKind = kFirstAddressField;
  if (code == OpStop) {
    ctx.con.WriteText("-");
    return true;
  }
  ReadNumberField(ctx, kFirstAddressField, st.WorkNext[st.EntryCmd]);
  if (st.ProgAborted[st.CurSlot]) return false;
  if (code != OpJump) return true;
  WriteAt(ctx, 30, row, ",");
  ctx.con.MoveCursor(31, row);
  st.FieldKind = kSecondAddressField;
  ReadNumberField(ctx, kSecondAddressField, st.WorkAlt[st.EntryCmd]);
  return !st.ProgAborted[st.CurSlot];
}

// Commands 1 to 30 page by page; after command 30 the last page is asked for again. False
// when the entry was abandoned, true when Space ended it.
bool ReadCommands(Context& ctx) {
  MachineState& st = ctx.st;
  st.EntryCmd = 1;
  st.EntryRow = 1;
  st.PageOffset = 0;
  for (;;) {
    ctx.con.SetBackground(kGreyBackground);
    ctx.con.SetForeground(kRed);
    if (st.EntryCmd > 20) st.PageOffset = 10;
    if (st.EntryRow > kGridRows) {
      for (int row = 9; row <= 18; ++row) WriteAt(ctx, 3, row, std::string(34, ' '));
      st.EntryCmd = static_cast<std::int16_t>(st.EntryRow + st.PageOffset);
      st.EntryRow = 1;
    }
    ctx.con.MoveCursor(6, EntryScreenRow(st));
    ctx.con.WriteNumber(st.EntryCmd);
    switch (ReadOpCode(ctx)) {
      case OpCodeEnd::Abandoned: return false;
      case OpCodeEnd::Ended: return true;
      case OpCodeEnd::Code: break;
    }
    if (!ReadAddresses(ctx)) return false;
    ++st.EntryRow;
    ++st.EntryCmd;
  }
}

// Every address a command's code takes must name one of the program's commands (those before
// the end position). No word at all, asked for or not, may point past the last command; the
// words no field asked for hold 0 and are not held to the rest.
bool AddressesPass(const MachineState& st, int end) {
  const int commands = end - 1;
  for (int p = 1; p <= end; ++p) {
    if (st.WorkNext[p] > commands || st.WorkAlt[p] > commands) return false;
    if (p == end) break;
    const int taken = AddressesOf(st.WorkOp[p]);
    if (taken >= 1 && !NamesACommand(st.WorkNext[p], commands)) return false;
    if (taken == 2 && !NamesACommand(st.WorkAlt[p], commands)) return false;
  }
  return true;
}

// Takes the typed program, or shows why not; false when the screen must start over.
bool CheckProgram(Context& ctx) {
  MachineState& st = ctx.st;
  st.ProgLen[st.CurSlot] = st.EntryCmd;
  if (AddressesPass(st, st.ProgLen[st.CurSlot])) return true;
  WriteAt(ctx, 4, 21, kCheckFailed1);
  WriteAt(ctx, 4, 22, kCheckFailed2);
  st.ProgLen[st.CurSlot] = 0;
  st.ProgName[st.CurSlot].clear();
  st.LastKey = ctx.con.WaitKey();
  return false;
}

// Tells the store of a new program under way, and of its end however the entry ends.
class Draft {
 public:
  explicit Draft(CatalogueStore* store) : store_(store) {}
  Draft(const Draft&) = delete;
  Draft& operator=(const Draft&) = delete;
  ~Draft() { Tell(false); }
  void Tell(bool on) {
    if (store_ && on != on_) store_->Drafting(on);
    on_ = on;
  }

 private:
  CatalogueStore* store_;
  bool on_ = false;
};

}  // namespace

void ClearWorkingProgram(MachineState& st) {
  st.WorkOp.Fill(0);
  st.WorkNext.Fill(0);
  st.WorkAlt.Fill(0);
}

void EnterProgram(Context& ctx) {
  MachineState& st = ctx.st;
  Draft draft(ctx.store);
  for (;;) {
    draft.Tell(false);  // the words of a failed attempt are gone
    AskForName(ctx);
    const Lookup found = LookUpName(ctx);
    if (found == Lookup::Deleted) {
      ClearWorkingProgram(st);
      continue;
    }
    if (found == Lookup::New) {
      // The store's own limits are those of the file it writes: they are met here, as the
      // slots' are, and never found by the reader at the next start.
      if (st.CurSlot > kCatalogueCapacity ||
          (ctx.store && !ctx.store->HasRoomFor(st, st.EnteredName))) {
        RefuseForWantOfRoom(ctx);
        return;
      }
      st.ProgName[st.CurSlot] = st.EnteredName;
      draft.Tell(true);
    }
    DrawEntryScreen(ctx);
    if (st.Restored) {
      ShowRestoredBanner(ctx);
      return;
    }
    if (!ReadCommands(ctx)) return;
    if (CheckProgram(ctx)) return;
    ClearWorkingProgram(st);  // words of the failed attempt take no part in the next check
  }
}

void KeepCatalogue(Context& ctx) {
  TellHowKept(ctx, TellStore(ctx));
}

void StoreProgram(Context& ctx) {
  MachineState& st = ctx.st;
  st.LibOp[st.CurSlot] = st.WorkOp;
  st.LibNext[st.CurSlot] = st.WorkNext;
  st.LibAlt[st.CurSlot] = st.WorkAlt;
}

}  // namespace pm
