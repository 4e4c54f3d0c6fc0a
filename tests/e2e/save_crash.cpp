// Kills a process with SIGKILL again and again while it saves a catalogue file in a loop,
// alternating a small and a full catalogue, the way the entry screen saves it; after every
// kill the file must parse and hold one of the two, never a mix or a torn end. A temporary
// file a kill leaves is removed by the next open: at the end the folder holds FILE alone.
//   save_crash ROUNDS
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "catalogue/catalogue_format.h"
#include "shell/file_catalogue.h"

namespace {

// The stored programs of a catalogue of `programs` programs of 29 commands.
void Fill(pm::MachineState& st, int programs) {
  st = pm::MachineState();
  for (int slot = 1; slot <= programs; ++slot) {
    st.ProgName[slot] = "p" + std::to_string(slot);
    for (int p = 1; p < 29; ++p) st.LibOp[slot][p] = pm::OpRight, st.LibNext[slot][p] = p + 1;
    st.LibOp[slot][29] = pm::OpStop;
    st.ProgLen[slot] = 30;
  }
  st.CurSlot = static_cast<std::int16_t>(programs + 1);
}

[[noreturn]] void SaveForever(const std::string& path) {
  pm::FileCatalogue catalogue;
  std::vector<pm::Problem> told;
  if (!catalogue.Open(path, told)) _exit(3);
  pm::MachineState small, full;
  Fill(small, 1);
  Fill(full, 30);
  for (bool big = false;; big = !big) catalogue.Keep(big ? full : small);
}

std::string Read(const std::string& path) {
  std::ostringstream out;
  out << std::ifstream(path, std::ios::binary).rdbuf();
  return out.str();
}

int FilesIn(const std::string& folder) {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
  char folder[] = "/tmp/postmachine-crash-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 2;
  const std::string path = std::string(folder) + "/tasks.pmc";
  std::mt19937 random(12345);
  int saved_rounds = 0, left_behind = 0;
  for (int round = 0; round < rounds; ++round) {
    const pid_t child = fork();
    if (child == 0) SaveForever(path);
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (!std::filesystem::exists(path)) continue;  // killed before the file was made
    left_behind += FilesIn(folder) - 1;
    pm::CatalogueText text;
    pm::CatalogueError error;
    const bool whole = pm::ParseCatalogue(Read(path), text, error);
    // Empty only as the program made it at its start, before any save ended.
    const std::size_t programs = text.programs.size();
    if (!whole || (programs != 1 && programs != 30 && (programs != 0 || saved_rounds > 0))) {
      std::fprintf(stderr, "round %d: a torn catalogue (line %d: %s)\n", round, error.line,
                   error.what.c_str());
      return 1;
    }
    saved_rounds += programs > 0;
  }
  {
    pm::FileCatalogue catalogue;
    std::vector<pm::Problem> told;
    if (!catalogue.Open(path, told)) {
      std::fprintf(stderr, "the last open failed: %s", pm::ProblemLine(told.at(0)).c_str());
      return 1;
    }
    if (FilesIn(folder) != 1) {
      std::fprintf(stderr, "after the next open the folder holds %d files\n", FilesIn(folder));
      return 1;
    }
  }
  std::filesystem::remove_all(folder);
  std::printf(
      "%d rounds, %d with a saved file, every one whole; %d temporary file(s) left by "
      "a kill, each removed by the next open\n",
      rounds, saved_rounds, left_behind);
  std::printf("1 passed, 0 failed\n");
  return saved_rounds > 0 ? 0 : 1;
}
