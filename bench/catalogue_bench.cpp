// What a catalogue file costs, on the disk of the folder given: the time to load and to save
// a full catalogue (30 programs of 29 commands, each with a comment block), and the delay a
// save adds to the answer to the key that caused it (Space ending a new program's entry, the
// modes menu appearing), against the same key without a file.
//
// Usage: postmachine_catalogue_bench PROGRAM FOLDER
// It exits 1 when something goes wrong (a catalogue not loaded or not saved, a screen that
// never comes). POSTMACHINE_BENCH_QUICK=1 (quick.h) loads and saves twice and types one
// program each way, for `make test`.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/catalogue_format.h"
#include "driver.h"
#include "platform/problem.h"
#include "quick.h"
#include "shell/file_catalogue.h"

namespace bench {

namespace {

// What the catalogue file said, as the program would tell it.
std::string Told(const std::vector<pm::Problem>& problems) {
  std::string out;
  for (const pm::Problem& problem : problems) out += pm::ProblemLine(problem);
  return out;
}

using namespace std::chrono_literals;
using pm::test::kDown, pm::test::kEnter, pm::test::kEsc, pm::test::kSpace;

const int kRepeats = Repeats(50, 2);
const int kKeyRepeats = Repeats(10, 1);

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

template <typename Step>
double MedianMs(int repeats, Step step) {
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i) {
    const Clock::time_point start = Clock::now();
    step();
    times.push_back(Milliseconds(Clock::now() - start));
  }
  return Median(times);
}

pm::CatalogueText Catalogue(int programs) {
  pm::CatalogueText text;
  for (int p = 1; p <= programs; ++p) {
    pm::CatalogueProgram program;
    program.name = "задача " + std::to_string(p);
    program.notes = {"# Задача " + std::to_string(p) + ": сдвинуть число вправо на 28 клеток,",
                     "# головка над самой левой меткой."};
    for (int c = 1; c < 29; ++c) {
      program.op.push_back(pm::OpRight);
      program.next.push_back(static_cast<std::int16_t>(c + 1));
      program.alt.push_back(0);
    }
    program.op.push_back(pm::OpStop);
    program.next.push_back(0);
    program.alt.push_back(0);
    text.programs.push_back(program);
  }
  return text;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("could not write " + path);
}

// Space at the end of a new program's entry, with or without a file behind the catalogue.
double SpaceAnswerMs(const std::string& program, const std::vector<std::string>& arguments) {
  Driver driver(program, arguments);
  driver.ReadUntilShown("Для начала pаботы нажмите ESC.", 10000ms, [](auto&, auto&) {});
  driver.Press(kEsc, "ВАРИАНТЫ РАБОТЫ:");
  std::vector<double> times;
  for (int i = 0; i < kKeyRepeats; ++i) {
    driver.Press(kDown);
    driver.Press(kEnter, "Введите имя новой программы:");
    driver.Press(pm::test::Key{static_cast<std::uint8_t>('a' + i)});
    driver.Press(kEnter, "ВВОД НОВОЙ ПРОГРАММЫ");
    driver.Press(pm::test::Key{'6'});
    driver.Press(kEnter);
    times.push_back(driver.Press(kSpace, " РЕЖИМЫ РАБОТЫ:").latency_ms);
    driver.Press(kEsc, "ВАРИАНТЫ РАБОТЫ:");
  }
  return Median(times);
}

int Measure(const std::string& program, const std::string& where) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(where) / "catalogue-bench";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string full = (folder / "full.pmc").string();
  WriteFile(full, pm::FormatCatalogue(Catalogue(30)));

  std::vector<pm::Problem> told;
  const double load_ms = MedianMs(kRepeats, [&] {
    pm::FileCatalogue catalogue;
    if (!catalogue.Open(full, told)) throw std::runtime_error(Told(told));
  });
  pm::FileCatalogue catalogue;
  if (!catalogue.Open(full, told)) throw std::runtime_error(Told(told));
  pm::MachineState st;
  catalogue.Fill(st);
  const double save_ms = MedianMs(kRepeats, [&] {
    if (catalogue.Keep(st) != pm::CatalogueStore::Kept::kSaved || catalogue.Unsaved())
      throw std::runtime_error("the catalogue was not saved: " + Told(catalogue.EndReport()));
  });

  const std::string twenty = (folder / "twenty.pmc").string();
  WriteFile(twenty, pm::FormatCatalogue(Catalogue(20)));
  const double with_file = SpaceAnswerMs(program, {twenty});
  const double without_file = SpaceAnswerMs(program, {});
  std::printf("Catalogue file on %s (%zu bytes when full)\n", folder.c_str(),
              static_cast<std::size_t>(fs::file_size(full)));
  std::printf("  load a full catalogue (read, check, parse)   median %.2f ms of %d\n", load_ms,
              kRepeats);
  std::printf("  save a full catalogue (write, sync, rename)  median %.2f ms of %d\n", save_ms,
              kRepeats);
  std::printf("  Space ending an entry, answer with a file    median %.2f ms of %d\n", with_file,
              kKeyRepeats);
  std::printf("  the same without a file                      median %.2f ms of %d\n", without_file,
              kKeyRepeats);
  std::printf("  the delay a save adds to the answer          %.2f ms\n", with_file - without_file);
  fs::remove_all(folder);
  return 0;
}

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PROGRAM FOLDER\n", argv[0]);
    return 2;
  }
  try {
    return bench::Measure(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "postmachine_catalogue_bench: %s\n", e.what());
    return 1;
  }
}
