// What a catalogue file costs, on the disk of the folder given: the time to load and to save
// a full catalogue (30 programs of 29 commands, each with a comment block), and the delay a
// save adds to the answer to the key that caused it (Space ending a new program's entry, the
// modes menu appearing), against the same key without a file.
//
// Usage: postmachine_catalogue_bench PROGRAM FOLDER
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver.h"
#include "entry/catalogue_format.h"
#include "shell/file_catalogue.h"

namespace bench {

namespace {

using namespace std::chrono_literals;
using pm::test::kDown, pm::test::kEnter, pm::test::kEsc, pm::test::kSpace;

constexpr int kRepeats = 50;
constexpr int kKeyRepeats = 10;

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
  std::ofstream(path, std::ios::binary) << bytes;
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

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PROGRAM FOLDER\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(argv[2]) / "catalogue-bench";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string full = (folder / "full.pmc").string();
  bench::WriteFile(full, pm::FormatCatalogue(bench::Catalogue(30)));

  std::string message;
  const double load_ms = bench::MedianMs(bench::kRepeats, [&] {
    pm::FileCatalogue catalogue;
    if (!catalogue.Open(full, message)) std::fprintf(stderr, "%s", message.c_str());
  });
  pm::FileCatalogue catalogue;
  catalogue.Open(full, message);
  pm::MachineState st;
  catalogue.Fill(st);
  const double save_ms = bench::MedianMs(bench::kRepeats, [&] { catalogue.Keep(st); });

  const std::string twenty = (folder / "twenty.pmc").string();
  bench::WriteFile(twenty, pm::FormatCatalogue(bench::Catalogue(20)));
  const double with_file = bench::SpaceAnswerMs(argv[1], {twenty});
  const double without_file = bench::SpaceAnswerMs(argv[1], {});
  std::printf("Catalogue file on %s (%zu bytes when full)\n", folder.c_str(),
              static_cast<std::size_t>(fs::file_size(full)));
  std::printf("  load a full catalogue (read, check, parse)   median %.2f ms of %d\n", load_ms,
              bench::kRepeats);
  std::printf("  save a full catalogue (write, sync, rename)  median %.2f ms of %d\n", save_ms,
              bench::kRepeats);
  std::printf("  Space ending an entry, answer with a file    median %.2f ms of %d\n", with_file,
              bench::kKeyRepeats);
  std::printf("  the same without a file                      median %.2f ms of %d\n", without_file,
              bench::kKeyRepeats);
  std::printf("  the delay a save adds to the answer          %.2f ms\n", with_file - without_file);
  fs::remove_all(folder);
  return 0;
}
