/*
 * Turns the measured Figures into one Markdown table on standard output. Each builder makes rows
 * of five ready-made strings, with the verdict already worded, and PrintReport joins them under a
 * header before PrintRows lines the columns up. A missed target prints NO and has no other effect
 * here. Figures left at NAN also end as NO where they are compared with a limit, since such a
 * comparison is false.
 */
#include "report.h"

#include <algorithm>
#include <cstdio>

#include "stats.h"

namespace bench {

namespace {

constexpr double kPaceMs = 500;
constexpr double kSweepMs = 800;
constexpr double kFarewellMs = 1000;
constexpr double kFarewellAllowanceMs = 50;
// PaceRows also writes this out as 20, in a row title and in a call to DriftMs, so they change
// together.
constexpr std::size_t kPacedCommands = 20;
constexpr double kEscAllowanceMs = 30;
constexpr double kKeyAllowanceMs = 5;
// A key while the program records the session: what the unrecorded keys keep to now.
constexpr double kRecordingAllowanceMs = 1;
// ESC in the keyboard protocol's form needs no escape delay: the key's own cost alone.
constexpr double kProtocolEscAllowanceMs = 1;
// A factor on the lower bound: an update bounded at 40 bytes may take 60.
constexpr double kBytesAllowance = 1.5;
// Shares of the target: 1 % of the 500 ms pace is 5 ms, and 5 % of the 800 ms sweep is 40 ms.
constexpr double kPaceTolerance = 0.01;
constexpr double kSweepTolerance = 0.05;
// In percent of one core: 0.2 over a 10 s wait is 20 ms of CPU time.
constexpr double kIdleCpuLimit = 0.2;
constexpr double kPeakMemoryLimitKb = 8 * 1024;
constexpr double kFirstByteLimitMs = 20;

struct Row {
  std::string figure, measured, reference, target, met;
};

// The format must take exactly one double; text beyond 63 characters is cut.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Verdict(bool met) {
  return met ? "yes" : "NO";
}

// Both maps are read with at, which throws for an unknown key, so each key needs a latency and a
// floor entry. The verdict rests on the medians, and the 95th percentiles are for reading: a floor
// of 0.2 ms with 5 ms allowed passes up to 5.2 ms.
Row KeyRow(const Figures& f, const std::string& key, const std::string& where, double allowance) {
  const std::vector<double>& got = f.latency.at(key);
  const std::vector<double>& floor = f.floor.at(key);
  return {key + " " + where,
          Format("%.1f", Median(got)) + " / " + Format("%.1f ms", Percentile(got, 0.95)),
          Format("%.1f", Median(floor)) + " / " + Format("%.1f ms", Percentile(floor, 0.95)),
          "median <= floor + " + Format("%.0f ms", allowance),
          Verdict(Median(got) <= Median(floor) + allowance)};
}

std::vector<double> Field(const std::vector<Update>& updates, double (*of)(const Update&)) {
  std::vector<double> out;
  for (const Update& u : updates) out.push_back(of(u));
  return out;
}

Row BytesRow(const std::string& figure, const std::vector<Update>& updates) {
  if (updates.empty()) return {figure, "none seen", "", "", "NO"};
  const auto bytes = Field(updates, [](const Update& u) { return static_cast<double>(u.bytes); });
  const auto bound =
      Field(updates, [](const Update& u) { return static_cast<double>(u.lower_bound); });
  // Ratios are taken update by update, so their median need not equal the median bytes over the
  // median bound.
  const auto ratio = Field(updates, [](const Update& u) { return u.Ratio(); });
  return {figure + " (" + std::to_string(updates.size()) + ")",
          Format("%.0f B", Median(bytes)) + Format(" = %.2f x", Median(ratio)) +
              Format(" (worst %.2f x)", Largest(ratio)),
          Format("%.0f B", Median(bound)), Format("<= %.1f x bound", kBytesAllowance),
          Verdict(Median(ratio) <= kBytesAllowance)};
}

// The turns of the run proper: neither the set-up screen nor the aligned result after it.
std::vector<Update> Turns(const Figures& f, bool scrolled) {
  std::vector<Update> out;
  // Writing i + 1 < size keeps an empty list from wrapping below zero; 34 entries give turns 1 to
  // 32.
  for (std::size_t i = 1; i + 1 < f.turns.size(); ++i)
    if (f.turns[i].scrolled_listing == scrolled) out.push_back(f.turns[i]);
  return out;
}

// How late an update came, counted from the set-up screen; negative when early. The tenth arriving
// 5003 ms after that screen gives 5003 - 10 * 500 = 3 ms. At least two turns are needed, or the
// unsigned subtraction wraps; PaceRows checks for more.
double DriftMs(const Figures& f, std::size_t commands) {
  const std::size_t last = std::min(commands, f.turns.size() - 2);
  const double elapsed = Milliseconds(f.turns[last].first - f.turns[0].first);
  return elapsed - kPaceMs * static_cast<double>(last);
}

std::vector<Row> PaceRows(const Figures& f) {
  // 20 intervals need turns 0 to 20, and the aligned result comes after them: 22 entries.
  if (f.turns.size() < kPacedCommands + 2) return {{"pace", "run too short", "", "", "NO"}};
  std::vector<double> intervals;
  for (std::size_t i = 1; i <= kPacedCommands; ++i)
    intervals.push_back(Milliseconds(f.turns[i].first - f.turns[i - 1].first));
  double deviation = 0;
  for (double interval : intervals) deviation = std::max(deviation, std::abs(interval - kPaceMs));
  const double allowed = kPaceMs * kPaceTolerance;
  const std::size_t all = f.turns.size() - 2;
  // Drift is held to the same 5 ms however many commands have run, so small errors that add up
  // show: 0.3 ms late each time passes the interval rows but makes 6 ms after 20.
  const double drift_10 = DriftMs(f, 10), drift_20 = DriftMs(f, 20), drift_all = DriftMs(f, all);
  return {
      {"pace: interval between updates (20 commands)", Format("%.1f ms", Median(intervals)),
       Format("%.0f ms", kPaceMs), Format("within %.0f %%", kPaceTolerance * 100),
       Verdict(std::abs(Median(intervals) - kPaceMs) <= allowed)},
      {"pace: largest deviation from 500 ms", Format("%.1f ms", deviation), "0 ms",
       Format("<= %.0f ms", allowed), Verdict(deviation <= allowed)},
      {"pace: drift after 10 / 20 / " + std::to_string(all) + " commands",
       Format("%.1f", drift_10) + " / " + Format("%.1f", drift_20) + " / " +
           Format("%.1f ms", drift_all),
       "0 ms", Format("drift within %.0f ms, not growing", allowed),
       Verdict(std::abs(drift_20) <= allowed && std::abs(drift_all) <= allowed)},
      {"opening sweep, 80 columns", Format("%.1f ms", f.sweep_ms), Format("%.0f ms", kSweepMs),
       Format("within %.0f %%", kSweepTolerance * 100),
       Verdict(std::abs(f.sweep_ms - kSweepMs) <= kSweepMs * kSweepTolerance)},
      {"farewell to the end, terminal that never answers", Format("%.1f ms", f.farewell_ms),
       Format("%.1f ms answered", f.answered_farewell_ms),
       Format("<= %.0f ms", kFarewellMs + kFarewellAllowanceMs),
       Verdict(f.farewell_ms <= kFarewellMs + kFarewellAllowanceMs)},
  };
}

std::vector<Row> FootprintRows(const Figures& f) {
  // Both waits are set against the echo program's one idle figure.
  const auto cpu = [&](const std::string& figure, double percent) {
    return Row{figure, Format("%.3f %%", percent), Format("%.3f %%", f.echo_idle_cpu),
               Format("< %.1f %% of a core", kIdleCpuLimit), Verdict(percent < kIdleCpuLimit)};
  };
  const double peak = static_cast<double>(f.program_exit.peak_rss_kb);
  return {
      cpu("CPU while waiting 10 s, intro page (blinking)", f.intro_idle_cpu),
      cpu("CPU while waiting 10 s, main menu", f.menu_idle_cpu),
      {"peak resident memory", Format("%.1f MB", peak / 1024),
       Format("%.1f MB", static_cast<double>(f.echo_exit.peak_rss_kb) / 1024),
       Format("< %.0f MB", kPeakMemoryLimitKb / 1024), Verdict(peak < kPeakMemoryLimitKb)},
      {"start to first byte written", Format("%.1f ms", f.first_byte_ms),
       Format("%.1f ms", f.echo_first_byte_ms), Format("<= %.0f ms", kFirstByteLimitMs),
       Verdict(f.first_byte_ms <= kFirstByteLimitMs)},
  };
}

std::vector<Row> CoreRows(const Figures& f) {
  const auto row = [&](const std::string& name, const std::string& figure) {
    // Looked up with find, so a benchmark without a figure becomes a row saying not run; one with
    // a figure has no target to meet.
    const auto found = f.commands_per_second.find(name);
    return Row{
        figure,
        found == f.commands_per_second.end() ? "not run" : Format("%.3g commands/s", found->second),
        "2 commands/s (fast pace)", "-", found == f.commands_per_second.end() ? "NO" : "-"};
  };
  return {row("ExecuteOnly", "core: command execution, no drawing (2746 commands)"),
          row("RunLoopIntoModel", "core: run loop drawing into the screen model")};
}

// Zero compared keys would also leave first_difference empty, so the count has to be checked too
// before the screens pass.
std::vector<Row> CheckRows(const Figures& f) {
  return {
      {"terminal screen = program's model before each key",
       std::to_string(f.replay.keys_matching) + " of " + std::to_string(f.replay.keys_compared),
       "all", "all", Verdict(f.replay.keys_compared > 0 && f.replay.first_difference.empty())},
      {"exit code after the farewell", std::to_string(f.program_exit.status), "0", "0",
       Verdict(f.program_exit.status == 0)},
  };
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives the number of
// code points: é takes two bytes and counts 1. Padding by size() would leave such cells too
// narrow.
std::size_t Width(const std::string& utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void PrintRows(const std::vector<Row>& rows) {
  // A first pass finds the widest cell of each column, header included, before anything is
  // printed.
  std::size_t widths[5] = {};
  for (const Row& r : rows) {
    const std::string* cells[5] = {&r.figure, &r.measured, &r.reference, &r.target, &r.met};
    for (int i = 0; i < 5; ++i) widths[i] = std::max(widths[i], Width(*cells[i]));
  }
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const Row& r = rows[n];
    const std::string* cells[5] = {&r.figure, &r.measured, &r.reference, &r.target, &r.met};
    std::string line = "|";
    for (int i = 0; i < 5; ++i)
      line += " " + *cells[i] + std::string(widths[i] - Width(*cells[i]), ' ') + " |";
    std::puts(line.c_str());
    if (n == 0) {
      std::string rule = "|";
      // The two extra dashes stand under the spaces around each cell.
      for (std::size_t w : widths) rule += std::string(w + 2, '-') + "|";
      std::puts(rule.c_str());
    }
  }
}

}  // namespace

void PrintReport(const Figures& f) {
  // The header has to be row 0: PrintRows draws the rule after it.
  std::vector<Row> rows = {{"Figure", "Measured", "Reference", "Target", "Met"}};
  const auto add = [&](const std::vector<Row>& more) {
    rows.insert(rows.end(), more.begin(), more.end());
  };
  add({KeyRow(f, "ESC", "in a menu (modes -> main), median / p95", kEscAllowanceMs),
       KeyRow(f, "ESC (protocol)", "in a menu (modes -> main), median / p95",
              kProtocolEscAllowanceMs),
       KeyRow(f, "Down", "in a menu, median / p95", kKeyAllowanceMs),
       KeyRow(f, "Right", "in the editor, median / p95", kKeyAllowanceMs),
       KeyRow(f, "Enter", "in a menu (main -> modes), median / p95", kKeyAllowanceMs),
       KeyRow(f, "Down (recording)", "in a menu, median / p95", kRecordingAllowanceMs),
       KeyRow(f, "Right (recording)", "in the editor, median / p95", kRecordingAllowanceMs)});
  add({BytesRow("bytes: menu pointer move", f.menu_moves),
       BytesRow("bytes: editor head move", f.head_moves),
       BytesRow("bytes: run turn, unscrolled listing", Turns(f, false)),
       BytesRow("bytes: run turn, scrolled listing", Turns(f, true)),
       BytesRow("bytes: whole new screen (main -> modes)", f.new_screens),
       BytesRow("bytes: blink toggle on the intro page", f.blinks)});
  add(PaceRows(f));
  add(FootprintRows(f));
  add(CoreRows(f));
  add(CheckRows(f));
  PrintRows(rows);
  if (!f.replay.first_difference.empty())
    std::printf("\nFirst difference from the model: %s\n", f.replay.first_difference.c_str());
}

}  // namespace bench
