/*
 * Replays stored byte streams through RunKeyStream, which, like BrokenInvariant, answers with an
 * empty string when nothing is wrong. Hand-damaged states then show that the invariant check does
 * notice faults, so an empty answer carries weight.
 */
#include "support/key_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/scripted_console.h"
#include "support/tape_fixture.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
  // Binary mode keeps the bytes unchanged; a file that fails to open gives an empty vector.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every starting input and every input the fuzzer once broke the program with keeps it whole.
TEST(KeyStream, CorpusAndFormerFindingsBreakNoInvariant) {
  int files = 0;
  for (const char* folder : {"corpus", "regressions"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(POSTMACHINE_FUZZ_DIR) / folder)) {
      if (entry.path().extension() == ".md") continue;
      const std::vector<std::uint8_t> stream = ReadFile(entry.path());
      EXPECT_EQ(test::RunKeyStream(stream.data(), stream.size()), "") << entry.path();
      ++files;
    }
  }
  // Without a minimum, nearly empty folders would let the loop pass having tested almost nothing.
  EXPECT_GT(files, 10);
}

TEST(KeyStream, InvariantsCatchWhatTheyGuard) {
  MachineState st;
  TextScreen screen;
  EXPECT_EQ(test::BrokenInvariant(st, screen), "");
  st.Tape[7] = 'x';
  EXPECT_NE(test::BrokenInvariant(st, screen), "");
  // Repaired first, because the state carries over and a leftover fault would satisfy the next
  // EXPECT_NE.
  st.Tape[7] = MarkChar;
  st.CurSlot = 2;
  st.ProgName[1] = "p";
  // Length 3 makes index 3 the end position, so codes at 1 and 2 lie before it.
  st.ProgLen[1] = 3;
  st.LibOp[1][1] = 4;
  st.LibOp[1][2] = 7;
  EXPECT_NE(test::BrokenInvariant(st, screen), "") << "code 7 before the end position";
  st.LibOp[1][2] = 6;
  EXPECT_EQ(test::BrokenInvariant(st, screen), "");
  st.LibOp[1][3] = 1;
  EXPECT_NE(test::BrokenInvariant(st, screen), "") << "a command at the end position";
  st.ProgName[1] = "";
  EXPECT_EQ(test::BrokenInvariant(st, screen), "") << "a deleted or failed slot is let be";
  // The slot is already ignored, leaving this value as the only new fault.
  st.CurCmd = 31;
  EXPECT_NE(test::BrokenInvariant(st, screen), "");
}

TEST(KeyStream, ProgramRestartsWhileKeysRemainAndEmptyStreamsAreFine) {
  EXPECT_EQ(test::RunKeyStream(nullptr, 0), "");
  // Half a key, since the stream below spends two bytes on each.
  const std::uint8_t odd[] = {5};
  EXPECT_EQ(test::RunKeyStream(odd, 1), "");
  // Intro ESC, main menu ESC (the end), then again: intro ESC, main menu ESC.
  const std::uint8_t twice[] = {1, 27, 1, 27, 1, 27, 1, 27};
  EXPECT_EQ(test::RunKeyStream(twice, sizeof twice), "");
}

}  // namespace
}  // namespace pm
