// Whatever the store writes, the reader reads back to the same catalogue: random sequences of
// what the entry screen does to a catalogue (store, store under a name already there, delete,
// restore, the next start), from random files with tasks, checks, step limits, the longest names,
// and catalogues near their limits of entries and of bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "catalogue/catalogue_format.h"
#include "catalogue/text_catalogue_store.h"

namespace pm {
namespace {

struct MemoryStore : TextCatalogueStore {
  Kept Write(const std::string& text) override {
    written = text;
    ++writes;
    return Kept::kSaved;
  }
  std::string written;
  int writes = 0;
};

using ChecksByName = std::map<std::string, std::multiset<std::string>>;

ChecksByName ChecksOf(const CatalogueText& text) {
  ChecksByName checks;
  for (const CatalogueProgram& program : text.programs)
    for (const CatalogueCheck& check : program.checks)
      checks[program.name].insert(FormatTapePicture(check.before) + " " +
                                  std::to_string(static_cast<int>(check.kind)) + " " +
                                  FormatTapePicture(check.after));
  return checks;
}

// The step limits by name: a file gives one name one at most, and whatever the store does
// keeps it with the name.
std::map<std::string, std::int64_t> StepsOf(const CatalogueText& text) {
  std::map<std::string, std::int64_t> steps;
  for (const CatalogueProgram& program : text.programs)
    if (program.steps > 0) steps[program.name] = program.steps;
  return steps;
}

class Walk {
 public:
  explicit Walk(unsigned seed) : random_(seed) {}

  // One catalogue file and one sequence of changes. A generated file the reader refuses (a
  // task after a program of its name) is no case for the store and is passed over.
  void Run() {
    const std::string file = RandomFile();
    CatalogueText read;
    CatalogueError error;
    if (!ParseCatalogue(file, read, error)) return;
    checks_ = ChecksOf(read);
    steps_ = StepsOf(read);
    Start(file);
    const int steps = Pick(5, 40);
    for (int step = 0; step < steps && !testing::Test::HasFailure(); ++step) {
      switch (Pick(0, 9)) {
        case 0:
        case 1:
        case 2:
        case 3: Store(); break;
        case 4:
        case 5:
        case 6: Delete(); break;
        case 7: Restore(); break;
        default: Restart(); break;
      }
    }
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::string Name() {
    static const std::string kNames[] = {"a", "b", "t1", "\xA0\xA1", "q\"\\"};
    switch (Pick(0, 6)) {
      case 0: return std::string(kMaxProgramName, static_cast<char>(Pick(32, 255)));
      case 1: return "t" + std::to_string(Pick(1, 70));
      default: return kNames[Pick(0, 4)];
    }
  }

  static std::string Quoted(const std::string& name) {
    CatalogueText text;
    text.programs.push_back({name, {}, {}, {}, {}, {}, true});
    const std::string line = FormatCatalogue(text);
    return line.substr(line.find('"'), line.rfind('"') - line.find('"') + 1);
  }

  std::string RandomFile() {
    static const char* const kChecks[] = {"check [.] -> [v]\n", "check .[v] -> [v]v\n",
                                          "check [v] ~> v\n", "check [v]v -> fault\n"};
    // Half the files of version 3, where an entry of a name that has none yet may have a limit.
    const bool limits = Pick(0, 1) == 0;
    std::set<std::string> limited;
    std::string file = limits ? "postmachine catalogue 3\n" : "postmachine catalogue 2\n";
    const int entries = Pick(0, 1) ? Pick(0, 8) : Pick(50, static_cast<int>(kMaxCatalogueEntries));
    int programs = 0;
    for (int i = 0; i < entries; ++i) {
      file += "\n";
      if (Pick(0, 3) == 0) file += "# note " + std::to_string(i) + "\n";
      const bool task = programs == kCatalogueCapacity || Pick(0, 1);
      const std::string name = Name();
      file += std::string(task ? "task " : "program ") + Quoted(name);
      if (limits && Pick(0, 2) == 0 && limited.insert(name).second)
        file += " steps " + std::to_string(Pick(0, 1) ? Pick(1, 1000) : kMaxCatalogueSteps);
      file += "\n";
      if (!task) {
        ++programs;
        const int commands = Pick(0, 3);
        for (int c = 1; c <= commands; ++c)
          file +=
              std::to_string(c) + (c == commands ? " 6\n" : " 4 " + std::to_string(c + 1) + "\n");
      }
      for (int c = Pick(task ? 1 : 0, 2); c > 0; --c) file += kChecks[Pick(0, 3)];
    }
    // Sometimes a file a few hundred bytes short of the limit, in a note of its end.
    if (Pick(0, 5) == 0) {
      const std::size_t room = static_cast<std::size_t>(Pick(0, 1200));
      const std::string line = "# " + std::string(200, 'z') + "\n";
      file += "\n";
      while (file.size() + line.size() + room < kMaxCatalogueBytes) file += line;
    }
    return file;
  }

  void Start(const std::string& file) {
    store_ = std::make_unique<MemoryStore>();
    st_ = MachineState();
    CatalogueError error;
    ASSERT_TRUE(store_->Read(file, error)) << ErrorText(error);
    store_->Fill(st_);
  }

  // The next start: the last file written is read again, and the first change of it writes
  // it as it was.
  void Restart() {
    if (store_->writes == 0) return;
    const std::string file = store_->written;
    Start(file);
    Keep();
    EXPECT_EQ(store_->written, file) << "the file changed on reading it again";
  }

  void Keep() {
    store_->Keep(st_);
    const std::string& written = store_->written;
    CatalogueText text;
    CatalogueError error;
    ASSERT_TRUE(ParseCatalogue(written, text, error)) << ErrorText(error);
    EXPECT_EQ(FormatCatalogue(text), written);
    std::vector<std::string> names;
    for (int slot = 1; slot < st_.CurSlot; ++slot)
      if (!st_.ProgName[slot].empty()) names.push_back(st_.ProgName[slot]);
    std::vector<std::string> programs;
    for (const CatalogueProgram& program : text.programs)
      if (!program.task) programs.push_back(program.name);
    EXPECT_EQ(programs, names);
    EXPECT_EQ(ChecksOf(text), checks_) << "checks lost or gained";
    EXPECT_EQ(StepsOf(text), steps_) << "step limits lost or gained";
  }

  // A new program, as the entry screen takes it when there is room for it.
  void Store() {
    const std::string name = Name();
    if (st_.CurSlot > kCatalogueCapacity || !store_->HasRoomFor(st_, name)) return;
    const int slot = st_.CurSlot;
    const int commands = Pick(0, 1) ? kMaxCommands : Pick(0, 3);
    st_.ProgName[slot] = name;
    st_.LibOp[slot].Fill(0);
    st_.LibNext[slot].Fill(0);
    st_.LibAlt[slot].Fill(0);
    for (int p = 1; p <= commands; ++p) {
      st_.LibOp[slot][p] = static_cast<std::int16_t>(p == commands ? OpStop : OpJump);
      st_.LibNext[slot][p] = static_cast<std::int16_t>(p == commands ? 0 : commands);
      st_.LibAlt[slot][p] = static_cast<std::int16_t>(p == commands ? 0 : commands);
    }
    st_.ProgLen[slot] = static_cast<std::int16_t>(commands + 1);
    ++st_.CurSlot;
    Keep();
  }

  void Delete() {
    std::vector<int> stored;
    for (int slot = 1; slot < st_.CurSlot; ++slot)
      if (!st_.ProgName[slot].empty()) stored.push_back(slot);
    if (stored.empty()) return;
    const int slot = stored[static_cast<std::size_t>(Pick(0, static_cast<int>(stored.size()) - 1))];
    st_.LibOp[slot].Fill(0);
    st_.LibNext[slot].Fill(0);
    st_.LibAlt[slot].Fill(0);
    st_.ProgName[slot].clear();
    Keep();
  }

  // Into slot CurSlot, which is no part of the catalogue; the main loop tells the store
  // nothing.
  void Restore() {
    const int slot = Pick(1, st_.CurSlot);
    st_.LibOp[st_.CurSlot] = st_.LibOp[slot];
    st_.LibNext[st_.CurSlot] = st_.LibNext[slot];
    st_.LibAlt[st_.CurSlot] = st_.LibAlt[slot];
  }

  std::mt19937 random_;
  std::unique_ptr<MemoryStore> store_;
  MachineState st_;
  ChecksByName checks_;
  std::map<std::string, std::int64_t> steps_;
};

void Walks(unsigned first_seed, int count) {
  for (int i = 0; i < count && !testing::Test::HasFailure(); ++i) {
    const unsigned seed = first_seed + static_cast<unsigned>(i);
    SCOPED_TRACE("seed " + std::to_string(seed));
    Walk(seed).Run();
  }
}

TEST(CatalogueRoundTrip, FixedSeeds) {
  Walks(1, 150);
}

TEST(CatalogueRoundTrip, SeedOfTheRun) {
  const auto seed = static_cast<unsigned>(
      std::chrono::system_clock::now().time_since_epoch().count() & 0x7FFFFFFF);
  Walks(seed, 60);
}

}  // namespace
}  // namespace pm
