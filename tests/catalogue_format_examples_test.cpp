// The catalogue format against files: the fuzzer's starting corpus, what it once broke, the
// examples.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "catalogue/catalogue_format.h"
#include "support/by_name.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR bytes as they are; a translated line end would hide what the line-end rule
// is about.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A taken file, written back, reads as the same catalogue and writes back to the same bytes.
::testing::AssertionResult WritesBackStably(std::string_view file) {
  CatalogueText text, again;
  CatalogueError error;
  // Broken files are part of the corpus, so a refusal passes; the promise is about taken files.
  if (!ParseCatalogue(file, text, error)) return ::testing::AssertionSuccess() << "refused";
  const std::string written = FormatCatalogue(text);
  if (!ParseCatalogue(written, again, error))
    return ::testing::AssertionFailure()
           << "the written form is refused, line " << error.line << ": " << error.what;
  bool same =
      text.programs.size() == again.programs.size() && text.trailing_notes == again.trailing_notes;
  // same also guards the loop: with different sizes it is false and nothing is indexed.
  for (std::size_t i = 0; same && i < text.programs.size(); ++i) {
    const CatalogueProgram &a = text.programs[i], &b = again.programs[i];
    same = a.name == b.name && a.op == b.op && a.next == b.next && a.alt == b.alt &&
           a.notes == b.notes;
  }
  if (!same) return ::testing::AssertionFailure() << "the written form reads differently";
  // Equal fields are not enough: the writer has to settle after one round, so that saving a file
  // again leaves its bytes alone.
  if (FormatCatalogue(again) != written)
    return ::testing::AssertionFailure() << "the written form writes back differently";
  return ::testing::AssertionSuccess();
}

TEST(CatalogueFiles, CorpusAndFormerFindingsWriteBackStably) {
  const fs::path fuzz(POSTMACHINE_FUZZ_DIR);
  int files = 0, taken = 0;
  for (const fs::path& folder : {fuzz / "catalogue_corpus", fuzz / "catalogue_regressions",
                                 fs::path(POSTMACHINE_EXAMPLES_DIR)}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() == ".md") continue;
      const std::string file = ReadFile(entry.path());
      EXPECT_TRUE(WritesBackStably(file)) << entry.path();
      CatalogueText text;
      CatalogueError error;
      taken += ParseCatalogue(file, text, error);
      ++files;
    }
  }
  // Without these two floors, an empty folder or a reader that refuses everything would pass, as a
  // refusal counts as success above.
  EXPECT_GE(files, 10);
  EXPECT_GE(taken, 4) << "the corpus holds valid catalogues as well as broken ones";
}

struct LineEndCase {
  const char* name;
  std::string file;
  int refused_line;  // 0: taken
};

// gtest finds this through the argument's namespace and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const LineEndCase& c, std::ostream* os) {
  *os << c.name;
}

class CatalogueLineEnds : public testing::TestWithParam<LineEndCase> {};

// A CR only ever ends a line together with the LF after it: a comment that kept a CR of its
// own would lose it when written back, since the written form's "CR LF" reads as a line end.
TEST_P(CatalogueLineEnds, CarriageReturnOnlyBeforeLineFeed) {
  const LineEndCase& c = GetParam();
  CatalogueText text;
  CatalogueError error;
  const bool taken = ParseCatalogue(c.file, text, error);
  ASSERT_EQ(taken, c.refused_line == 0) << error.line << ": " << error.what;
  if (!taken) {
    EXPECT_EQ(error.line, c.refused_line) << error.what;
    return;
  }
  ASSERT_EQ(text.programs.size(), 1u);
  // Each taken case has this one comment, and it must come back without the CR of its CR LF.
  EXPECT_EQ(text.programs[0].notes, std::vector<std::string>{"# a"});
  EXPECT_TRUE(WritesBackStably(c.file));
}

// No line end here, as each case supplies its own.
const std::string kFirst = "postmachine catalogue 1";

INSTANTIATE_TEST_SUITE_P(
    CatalogueFiles, CatalogueLineEnds,
    testing::Values(
        LineEndCase{"Lf", kFirst + "\n# a\nprogram \"x\"\n1 6\n", 0},
        LineEndCase{"Crlf", kFirst + "\r\n# a\r\nprogram \"x\"\r\n1 6\r\n", 0},
        LineEndCase{"CrAsTheVeryLastByte", kFirst + "\r\n# a\r\nprogram \"x\"\r\n1 6\r", 4},
        LineEndCase{"CrBeforeCrlfInAComment", kFirst + "\r\n# a\r\r\nprogram \"x\"\r\n1 6\r\n", 2},
        LineEndCase{"CrBeforeLfInAComment", kFirst + "\n# a\r\r\nprogram \"x\"\n1 6\n", 2},
        LineEndCase{"CrInsideAComment", kFirst + "\n# a\rb\nprogram \"x\"\n1 6\n", 2},
        LineEndCase{"CrAloneAsLineEnd", kFirst + "\r# a\rprogram \"x\"\r1 6\r", 1},
        LineEndCase{"CrInTheLastComment", kFirst + "\n\nprogram \"x\"\n1 6\n# b\r\r\n", 5}),
    test::ByName());

}  // namespace
}  // namespace pm
