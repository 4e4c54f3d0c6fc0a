/*
 * Resets the machine state, shows the intro and then turns the main loop: main menu, preparing a
 * program, run control, and back to the menu. RunPostMachine drives the loop and gets the menu's
 * answer in st.MenuChoice. The selector only ever sets st.EscPressed, so the loop clears it before
 * each menu.
 */
#include "shell/main_menu.h"

#include "catalogue/catalogue_store.h"
#include "console/colours.h"
#include "entry/entry_screen.h"
#include "help/help.h"
#include "machine/add_one.h"
#include "machine/tape_view.h"
#include "shell/kit.h"
#include "shell/run_control.h"

namespace pm {

namespace {

constexpr PlacedText kMainMenuTexts[] = {
    {32, 8, "ВАРИАНТЫ РАБОТЫ:"_cp}, {32, 10, "Готовая пpогpамма"_cp}, {32, 12, "Ввод пpогpаммы"_cp},
    {32, 18, "ESC-выход в DOS"_cp}, {34, 20, "F1-помощь"_cp},
};
constexpr std::string_view kFarewell = "G O O D   B Y E"_cp;

void StartUp(Context& ctx) {
  Console& con = ctx.con;
  MachineState& st = ctx.st;
  con.SetBackground(kGreyBackground);
  con.SetForeground(kBlack);
  FillScreen(ctx, 10);
  ShowIntro(ctx);
  st.HelpContext = 2;
  st.ProgName.Fill("");
  st.ProgLen.Fill(0);
  st.CurSlot = 1;
  st.UserProgram = false;
  st.LibOp.Fill({});
  st.LibNext.Fill({});
  st.LibAlt.Fill({});
}

}  // namespace

void MainMenu(Context& ctx, std::int16_t& choice) {
  Console& con = ctx.con;
  choice = AskMenu(ctx, 2, ShowContextHelp, [](Context& c) { DrawMenuScreen(c, kMainMenuTexts); });
  if (ctx.st.EscPressed) {
    con.ClearWindow();
    con.MoveCursor(30, 13);
    con.WriteText(kFarewell);
    con.MessageShown();
    con.PauseMs(1000);
  }
}

int RunPostMachine(Context& ctx) {
  MachineState& st = ctx.st;
  StartUp(ctx);
  // Has to follow StartUp, whose resets would wipe what the store puts into the state.
  if (ctx.store) ctx.store->Fill(st);
  for (;;) {
    ClearWorkingProgram(st);
    ctx.con.ClearWindow();
    st.UserProgram = false;
    // ESC in the modes menu comes back here with the flag still set; left so, MainMenu would show
    // the farewell even after Enter.
    st.EscPressed = false;
    MainMenu(ctx, st.MenuChoice);
    if (st.MenuChoice == kChoiceReadyProgram) {
      LoadAddOneProgram(st);
      RunControl(ctx, false);
    } else if (st.MenuChoice == kChoiceEnterProgram) {
      ClearTape(ctx);
      EnterProgram(ctx);
      // An aborted entry is not stored and does not advance CurSlot.
      if (st.ProgAborted[st.CurSlot]) continue;
      StoreProgram(ctx);
      if (!st.Restored) {
        ++st.CurSlot;
        KeepCatalogue(ctx);
      }
      st.UserProgram = true;
      RunControl(ctx, true);
    } else {
      return 0;
    }
  }
}

}  // namespace pm
