/*
 * Leads the user from the modes menu to a run and back, as a small state machine. RunControl holds
 * the current Step; the After functions each show one menu and turn its answer into the next Step.
 * st.NoInitialData decides whether a run may start: it is set on entry and after each visit to the
 * run-modes menu, and cleared by marks left on the tape in the editor or by running a user's
 * program. st.RunMode is first the run-modes answer and then the mode or speed for the run.
 */
#include "shell/run_control.h"

#include "help/help.h"
#include "machine/run_screen.h"
#include "machine/tape_view.h"
#include "shell/editor.h"
#include "shell/kit.h"

namespace pm {

namespace {

constexpr int kSpeedOffset = 5;  // SelectSpeed's result minus this is the speed menu's
constexpr int kChoiceRun = kMenuFirstItem;
constexpr int kChoiceEditor = kMenuSecondItem;
constexpr int kModeAutomatic = kMenuFirstItem;
constexpr int kModeStep = kMenuSecondItem;
// SelectSpeed gives 11 for F1 and 27 for ESC; less kSpeedOffset they are 6 and 22.
constexpr int kSpeedHelp = 6;
constexpr int kSpeedEsc = 22;
constexpr int kNoDataMs = 1500;

constexpr PlacedText kModesMenuTexts[] = {
    {32, 8, " РЕЖИМЫ РАБОТЫ:"_cp},
    {32, 10, "Запуск пpогpаммы "_cp},
    {28, 12, "Задание исходных данных"_cp},
    {25, 18, "ESC-выход в пpедыдущее меню"_cp},
    {34, 20, "F1-помощь"_cp},
};
constexpr PlacedText kRunModesTexts[] = {
    {32, 8, "РЕЖИМЫ РАБОТЫ"_cp}, {32, 10, "Автоматический"_cp},
    {34, 12, "Шаговый"_cp},      {27, 18, "ESC-выход в пpедыдущее меню"_cp},
    {33, 20, "F1-помощь"_cp},
};
// The run-modes screen behind the speed box after its help: the two items change places.
constexpr PlacedText kSpeedBackdropTexts[] = {
    {32, 8, "РЕЖИМЫ РАБОТЫ"_cp},   {34, 10, "Шаговый"_cp},
    {32, 12, "Автоматический"_cp}, {27, 18, "ESC-выход в пpедыдущее меню"_cp},
    {33, 20, "F1-помощь"_cp},
};
constexpr PlacedText kSpeedMenuTexts[] = {
    {46, 12, "АВТОМАТИЧЕСКИЕ РЕЖИМЫ РАБОТЫ"_cp}, {56, 14, "Быстpый"_cp},   {56, 16, "Медленный"_cp},
    {27, 20, "ESC-выход в пpедыдущее меню"_cp},  {33, 22, "F1-помощь"_cp},
};
constexpr std::string_view kNoDataText = " ОШИБКА : НЕ ЗАДАНЫ ИСХОДНЫЕ ДАННЫЕ "_cp;

// The run-modes screen without its selector: the tape above the menu box.
void DrawRunModesScreen(Context& ctx, std::span<const PlacedText> texts) {
  // This blanks the whole screen, so the tape and the box can only be drawn after it.
  PaintMenuScreen(ctx);
  DrawTapeFrame(ctx);
  ShowTape(ctx);
  DrawFrame(ctx, 20, 6, 58, 14);
  WritePlaced(ctx, texts);
}

// The places the run control can be in. SpeedRedraw follows only F1 in the speed box, and Done
// only ESC in the modes menu.
enum class Step { Modes, NoData, Editor, RunModes, Speed, SpeedRedraw, Run, Done };

Step AfterModesMenu(Context& ctx, bool user_program) {
  MachineState& st = ctx.st;
  // ESC in the run-modes menu leads back here with the flag set; without this reset, a following
  // Enter would be taken for ESC and end the run control.
  st.EscPressed = false;
  ModesMenu(ctx, st.MenuChoice);
  // For a user's program any Enter in this menu lifts the ban, so its run is not refused even when
  // the tape has no marks.
  if (!st.EscPressed && user_program) st.NoInitialData = false;
  if (st.EscPressed) return Step::Done;
  if (st.MenuChoice == kChoiceRun) return st.NoInitialData ? Step::NoData : Step::RunModes;
  if (st.MenuChoice == kChoiceEditor) return Step::Editor;
  return Step::Modes;
}

void RefuseWithoutData(Context& ctx) {
  ctx.con.ClearWindow();
  ctx.con.MoveCursor(25, 10);
  ctx.con.WriteText(kNoDataText);
  ctx.con.MessageShown();
  ctx.con.PauseMs(kNoDataMs);
}

Step AfterRunModesMenu(Context& ctx) {
  MachineState& st = ctx.st;
  RunModesMenu(ctx, st.RunMode);
  st.NoInitialData = true;  // every visit takes the permission back, whatever it chose
  if (st.RunMode == kMenuEsc) return Step::Modes;
  if (st.RunMode == kModeStep) {
    // In this menu 2 means step by step, but after SpeedMenu 2 means fast, so the answer is
    // replaced before the run.
    st.RunMode = kStepByStep;
    return Step::Run;
  }
  return st.RunMode == kModeAutomatic ? Step::Speed : Step::RunModes;
}

Step AfterSpeedMenu(Context& ctx) {
  MachineState& st = ctx.st;
  SpeedMenu(ctx, st.RunMode);
  if (st.RunMode == kSpeedHelp) return Step::SpeedRedraw;
  if (st.RunMode == kSpeedEsc) return Step::RunModes;
  return Step::Run;
}

void Run(Context& ctx, bool user_program) {
  MachineState& st = ctx.st;
  RunProgram(ctx);
  if (st.RunError) return;
  if (!user_program) {
    // Only the ready program gets its result aligned and held on the screen until a key; after a
    // run error neither happens.
    AlignResult(ctx);
    st.LastKey = ctx.con.WaitKey();
  }
  st.NoInitialData = true;
}

}  // namespace

void ModesMenu(Context& ctx, std::int16_t& choice) {
  choice = AskMenu(ctx, 3, ShowContextHelp, [](Context& c) { DrawMenuScreen(c, kModesMenuTexts); });
}

void RunModesMenu(Context& ctx, std::int16_t& mode) {
  mode =
      AskMenu(ctx, 4, ShowContextHelp, [](Context& c) { DrawRunModesScreen(c, kRunModesTexts); });
}

// A smaller box over the run-modes screen, in the colours that screen left.
void SpeedMenu(Context& ctx, std::int16_t& mode) {
  Console& con = ctx.con;
  // Clears only the inside of the box, rows 11 to 17. The full window is set again because the
  // frame and texts lie outside that area, on rows 10, 18, 20 and 22.
  con.SetWindow(43, 11, 77, 17);
  con.ClearWindow();
  con.SetWindow(1, 1, 80, 25);
  // Blanks columns 26 to 62 of row 18, where the run-modes screen has its ESC prompt; the prompt
  // is written anew on row 20.
  con.MoveCursor(26, 18);
  con.WriteText(std::string(37, ' '));
  // Removes the left pointer that Enter left at column 25 beside the chosen item; the right one,
  // at column 53, is overdrawn by the top of the new frame.
  con.MoveCursor(25, 10);
  con.WriteText("   ");
  DrawFrame(ctx, 44, 10, 76, 18);
  WritePlaced(ctx, kSpeedMenuTexts);
  mode = static_cast<std::int16_t>(SelectSpeed(ctx, HelpRunModes) - kSpeedOffset);
}

void RunControl(Context& ctx, bool user_program) {
  MachineState& st = ctx.st;
  ctx.con.ClearWindow();
  ClearTape(ctx);
  st.NoInitialData = true;
  Step step = Step::Modes;
  while (step != Step::Done) {
    switch (step) {
      case Step::Modes: step = AfterModesMenu(ctx, user_program); break;
      case Step::NoData:
        RefuseWithoutData(ctx);
        step = Step::Modes;
        break;
      case Step::Editor:
        EditInitialData(ctx);
        // One mark anywhere on the tape is enough to allow a run; a tape without marks leaves the
        // flag as it was.
        if (MarkInCells(st.Tape, TapeCells::kFirst, TapeCells::kLast)) st.NoInitialData = false;
        step = Step::Modes;
        break;
      case Step::RunModes: step = AfterRunModesMenu(ctx); break;
      case Step::Speed: step = AfterSpeedMenu(ctx); break;
      case Step::SpeedRedraw:
        // The help has replaced the screen, and SpeedMenu draws only its own box, so the screen
        // behind it is rebuilt first.
        DrawRunModesScreen(ctx, kSpeedBackdropTexts);
        step = Step::Speed;
        break;
      case Step::Run:
        Run(ctx, user_program);
        step = Step::Modes;
        break;
      case Step::Done: break;
    }
  }
}

}  // namespace pm
