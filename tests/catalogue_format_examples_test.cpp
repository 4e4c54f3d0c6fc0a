// The catalogue format against files: the fuzzer's seeds, what it once broke, the examples.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "entry/catalogue_format.h"

namespace pm {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A taken file, written back, reads as the same catalogue and writes back to the same bytes.
::testing::AssertionResult WritesBackStably(std::string_view file) {
  CatalogueText text, again;
  CatalogueError error;
  if (!ParseCatalogue(file, text, error)) return ::testing::AssertionSuccess() << "refused";
  const std::string written = FormatCatalogue(text);
  if (!ParseCatalogue(written, again, error))
    return ::testing::AssertionFailure()
           << "the written form is refused, line " << error.line << ": " << error.what;
  bool same =
      text.programs.size() == again.programs.size() && text.trailing_notes == again.trailing_notes;
  for (std::size_t i = 0; same && i < text.programs.size(); ++i) {
    const CatalogueProgram &a = text.programs[i], &b = again.programs[i];
    same = a.name == b.name && a.op == b.op && a.next == b.next && a.alt == b.alt &&
           a.notes == b.notes;
  }
  if (!same) return ::testing::AssertionFailure() << "the written form reads differently";
  if (FormatCatalogue(again) != written)
    return ::testing::AssertionFailure() << "the written form writes back differently";
  return ::testing::AssertionSuccess();
}

TEST(CatalogueFiles, SeedsAndFormerFindingsWriteBackStably) {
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
  EXPECT_GE(files, 10);
  EXPECT_GE(taken, 4) << "the seeds hold valid catalogues as well as broken ones";
}

}  // namespace
}  // namespace pm
