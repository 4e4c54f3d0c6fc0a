// What the benchmark measured, and the table it prints.
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "driver.h"

namespace bench {

struct Figures {
  // Key latencies in ms by key name, of the program and of the echo program.
  std::map<std::string, std::vector<double>> latency, floor;
  std::vector<Update> menu_moves, head_moves, new_screens, blinks;
  // The fast run: the set-up screen, one update per command drawn, the aligned result.
  std::vector<Update> turns;
  double first_byte_ms = NAN, echo_first_byte_ms = NAN;
  double sweep_ms = NAN;
  // From the farewell shown to the program's end, under a terminal that never answers the
  // question of the start and under one that has answered it.
  double farewell_ms = NAN, answered_farewell_ms = NAN;
  double intro_idle_cpu = NAN, menu_idle_cpu = NAN, echo_idle_cpu = NAN;  // % of one core
  ExitReport program_exit, echo_exit, recording_exit;
  ReplayResult replay;
  std::map<std::string, double> commands_per_second;
};

void PrintReport(const Figures& f);

}  // namespace bench
