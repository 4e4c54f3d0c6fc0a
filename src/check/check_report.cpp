/*
 * Runs the checks on the programs of a read catalogue and puts the results into words.
 * CheckCatalogue makes a column for each entry with checks, or with checks that could not be read,
 * and RunColumn runs them on the programs of that name, or lists them in `pending` for RunPending.
 * NameSamePrograms then compares programs across files, and TextReport and CheckExitCode sum up.
 * Pending runs must be done before anything reads the scores, and NameSamePrograms must come
 * before the report for its "same program" lines to appear. Program names stay in the code page
 * until they are printed.
 */
#include "check/check_report.h"

#include <algorithm>

#include "platform/cp866.h"
#include "platform/messages.h"
#include "platform/printable.h"

namespace pm {

namespace {

// A count as ngettext takes it: the last six digits are what any language's plural forms
// look at, and an unsigned long of 32 bits (the page's) holds them.
unsigned long PluralOf(std::int64_t n) {
  // The added million keeps a large number from looking like a small one: 3000001 becomes 1000001,
  // while its last six digits alone would be 1 and take the singular. Counts are expected not to
  // be negative.
  return static_cast<unsigned long>(n < 1000000 ? n : n % 1000000 + 1000000);
}

long long Number(std::int64_t n) {
  // The format strings say %lld, and std::int64_t is plain long on some platforms, so the type has
  // to be made to match.
  return static_cast<long long>(n);
}

std::string Quoted(const std::string& name) {
  return "\"" + Cp866ToUtf8(name) + "\"";
}

// Characters, not bytes, for the labels' padding.
std::size_t Utf8Length(std::string_view text) {
  // In UTF-8 each byte after a character's first has the form 10xxxxxx; leaving those out counts
  // "ё", two bytes, as one.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The ruler's lines, each label padded to the longest.
std::string RulerText(const CheckedCheck& c, const std::string& indent) {
  // The longest label gets one blank and shorter ones more, so the tapes start in one column: with
  // a width of 9, a label of 7 characters gets 3 blanks. Without that the cells would not stand
  // under each other.
  const std::vector<RulerTape> tapes = TapesOnOneRuler(c);
  std::size_t width = 0;
  for (const RulerTape& tape : tapes) width = std::max(width, Utf8Length(tape.label));
  std::string out;
  for (const RulerTape& tape : tapes)
    out += indent + tape.label + std::string(width - Utf8Length(tape.label) + 1, ' ') + tape.cells +
           "\n";
  return out;
}

// A name as a student may have meant it: letters of one case, ё as е, Latin letters that look
// Cyrillic as those, no blanks.
std::string Folded(const std::string& name) {
  // The two strings are read in parallel: the letter at place k here is replaced by the one at
  // place k below, so they must keep the same length and order.
  constexpr std::string_view kLookAlikes = "aceopxyk";
  constexpr std::string_view kCyrillic = "асеорхук"_cp;
  std::string out;
  for (char c : name) {
    auto b = static_cast<unsigned char>(c);
    if (b == ' ') continue;
    // Case goes first, because the table of look-alikes has small letters only: a Latin C becomes
    // c and then the Cyrillic с.
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b - 'A' + 'a');
    // The code page keeps its small Cyrillic letters in two separate runs, hence two shifts: 0x80
    // goes to 0xA0 but 0x90 to 0xE0. No result of the first shift falls into the range of the
    // second.
    if (b >= 0x80 && b <= 0x8F) b = static_cast<unsigned char>(b + 0x20);  // А-П
    if (b >= 0x90 && b <= 0x9F) b = static_cast<unsigned char>(b + 0x50);  // Р-Я
    if (b == 0xF0 || b == 0xF1) b = 0xA5;                                  // Ё, ё
    const std::size_t k = kLookAlikes.find(static_cast<char>(b));
    out += k == std::string_view::npos ? static_cast<char>(b) : kCyrillic[k];
  }
  return out;
}

// Whether one letter put in, left out or changed makes `a` of `b`.
bool OneEditApart(const std::string& a, const std::string& b) {
  const std::string& shorter = a.size() <= b.size() ? a : b;
  const std::string& longer = a.size() <= b.size() ? b : a;
  // Lengths two or more apart need at least two edits.
  if (longer.size() - shorter.size() > 1) return false;
  std::size_t i = 0;
  while (i < shorter.size() && shorter[i] == longer[i]) ++i;
  // The shorter is the start of the longer, so at most one letter is left over. Equal strings end
  // here too and count as near.
  if (i == shorter.size()) return true;
  // With equal lengths the differing letter is passed over in both, otherwise only in the longer;
  // the rest must then match. For "abc" and "abxc" i is 2 and "c" is compared with "c"; for "abc"
  // and "axc" i is 1 and again "c" meets "c".
  const std::size_t skip = longer.size() == shorter.size() ? 1 : 0;
  return shorter.compare(i + skip, std::string::npos, longer, i + 1, std::string::npos) == 0;
}

// The program's commands as GradedProgram::commands keeps them.
std::string CommandsText(const CatalogueProgram& program) {
  // The blanks and line ends keep different commands from giving the same text, as 1 23 and 12 3
  // would without them. `next` and `alt` must be as long as `op`. A program without commands gives
  // an empty text, which FindSamePrograms passes over.
  std::string out;
  for (std::size_t i = 0; i < program.op.size(); ++i)
    out += std::to_string(program.op[i]) + " " + std::to_string(program.next[i]) + " " +
           std::to_string(program.alt[i]) + "\n";
  return out;
}

// The checks of `column` run on the programs of its name in `read` (or on `only`): one whose
// commands could not be read, or any when the checks could not (`checks_trouble`), is not
// run, and the fault stands in its place.
void RunColumn(CheckedProgram& column, const CheckedCatalogue& read, const CatalogueProgram* only,
               const std::string& checks_trouble, const std::string& file,
               std::vector<PendingRun>* pending, std::size_t column_index) {
  const std::vector<CatalogueProgram>& programs = read.text.programs;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const CatalogueProgram& program = programs[i];
    // Names must match exactly here; near ones are only suggested. `only` is compared by address,
    // so it has to point into this very vector.
    if (program.task || program.name != column.name || (only && &program != only)) continue;
    GradedProgram graded;
    graded.line = program.line;
    // Troubles belong to programs by index, and the list may be shorter; an entry beyond its end
    // counts as read without trouble.
    const CatalogueError* commands =
        i < read.troubles.size() ? &read.troubles[i].commands : nullptr;
    // A line above zero marks a real fault. It goes before trouble with the checks, and `commands`
    // stays empty, so an unread program is not taken for a copy of another.
    if (commands && commands->line > 0) {
      graded.error = ProblemText(ProblemIn(file, *commands));
    } else {
      // The commands are kept even when the checks could not be read, so the program still takes
      // part in the search for same programs.
      graded.error = checks_trouble;
      graded.commands = CommandsText(program);
    }
    if (graded.error.empty())
      for (const CatalogueCheck& check : column.checks) {
        // The places are taken before the pushes: the program will land at column.programs.size()
        // and the check at graded.checks.size(). Until RunPending fills it, the check has a
        // default outcome. The pointer leads into `read`, which must therefore outlive the pending
        // runs.
        if (pending) {
          pending->push_back(
              {&program, column_index, column.programs.size(), graded.checks.size()});
          graded.checks.push_back({check, {}});
        } else {
          graded.checks.push_back({check, RunCheck(program, check, column.step_limit)});
        }
      }
    column.programs.push_back(std::move(graded));
  }
}

// What keeps a file's own checks of entry `i` from being run: its checks, or the commands a
// task should not have, could not be read.
std::string OwnChecksTrouble(const CheckedCatalogue& read, std::size_t i, const std::string& file) {
  // Faulty commands matter here only for a task, since RunColumn skips tasks and would not report
  // them; for a program it reports them itself.
  if (i >= read.troubles.size()) return "";
  const EntryTrouble& trouble = read.troubles[i];
  if (trouble.checks.line > 0) return ProblemText(ProblemIn(file, trouble.checks));
  if (read.text.programs[i].task && trouble.commands.line > 0)
    return ProblemText(ProblemIn(file, trouble.commands));
  return "";
}

}  // namespace

int GradedProgram::Passed() const {
  return static_cast<int>(std::count_if(checks.begin(), checks.end(),
                                        [](const CheckedCheck& c) { return c.outcome.Passed(); }));
}

// In the order of the checks, with failed ones left out, so a place here does not tell which check
// it was.
std::vector<std::int64_t> GradedProgram::PassedSteps() const {
  std::vector<std::int64_t> steps;
  for (const CheckedCheck& c : checks)
    if (c.outcome.Passed()) steps.push_back(c.outcome.steps);
  return steps;
}

// On a tie the first program stays: with 2, 3 and 3 passed the second is chosen. Null when the
// column has no program; the pointer holds only while `programs` is unchanged.
const GradedProgram* CheckedProgram::Best() const {
  const GradedProgram* best = nullptr;
  for (const GradedProgram& program : programs)
    if (!best || program.Passed() > best->Passed()) best = &program;
  return best;
}

// Taking the best instead of a sum keeps the score within the column's number of checks, however
// many programs share the name.
int CheckedProgram::Passed() const {
  const GradedProgram* best = Best();
  return best ? best->Passed() : 0;
}

// Suggests names from `names`, in their order and each once. Both sides are folded first, so "Sum
// 1" and "sum1" come out equal, and one more letter of difference is still let through.
std::vector<std::string> NearNames(const std::string& name, const std::vector<std::string>& names) {
  const std::string folded = Folded(name);
  std::vector<std::string> out;
  for (const std::string& candidate : names) {
    if (candidate == name || std::find(out.begin(), out.end(), candidate) != out.end()) continue;
    const std::string other = Folded(candidate);
    if (other == folded || OneEditApart(other, folded)) out.push_back(candidate);
  }
  return out;
}

// With `tasks` the columns come from the teacher's entries and are tried on each program of that
// name in the file; without it the file's own entries are the source, and a program's checks are
// run on that program alone.
CheckedFile CheckCatalogue(const std::string& file, const CheckedCatalogue& read,
                           const CatalogueText* tasks, const std::string& tasks_file,
                           std::optional<std::int64_t> step_limit,
                           std::vector<PendingRun>* pending) {
  CheckedFile out;
  out.file = file;
  for (const CatalogueError& note : read.notes)
    out.notes.push_back(ProblemText(ProblemIn(file, note)));
  for (const CatalogueProgram& program : read.text.programs)
    if (!program.task &&
        std::find(out.names.begin(), out.names.end(), program.name) == out.names.end())
      out.names.push_back(program.name);
  // This must stay a reference: without `tasks`, `wanted` is passed on by address and RunColumn
  // looks for that address in read.text, where no element of a copy would match.
  const CatalogueText& source = tasks ? *tasks : read.text;
  for (std::size_t i = 0; i < source.programs.size(); ++i) {
    const CatalogueProgram& wanted = source.programs[i];
    // The teacher's checks were read strictly; a file's own that could not be read still
    // make the column that tells so.
    const std::string trouble = tasks ? "" : OwnChecksTrouble(read, i, file);
    // An entry without checks gives no column, unless its checks are missing because they could
    // not be read.
    if (wanted.checks.empty() && trouble.empty()) continue;
    CheckedProgram column;
    column.name = wanted.name;
    column.checks_file = tasks ? tasks_file : file;
    column.checks = wanted.checks;
    // The caller's limit wins, then the entry's own, then the default: an entry with 500 steps
    // gets 500 if the caller gave none, and one with 0 gets kDefaultStepLimit.
    column.step_limit =
        step_limit ? *step_limit : (wanted.steps > 0 ? wanted.steps : kDefaultStepLimit);
    // A program's own checks are its own: another of its name brings checks of its own.
    const CatalogueProgram* only = tasks || wanted.task ? nullptr : &wanted;
    // The column's future index is out.programs.size(), not i, because skipped entries take no
    // place; RunPending finds the column by it.
    RunColumn(column, read, only, trouble, file, pending, out.programs.size());
    if (column.Missing()) column.near = NearNames(column.name, out.names);
    out.programs.push_back(std::move(column));
  }
  return out;
}

// `file` must be the result of the CheckCatalogue call that listed the run, with its columns,
// programs and checks still in their places, as the run knows them by index. Only the outcome of
// that one check is changed.
void RunPending(CheckedFile& file, const PendingRun& run) {
  CheckedProgram& column = file.programs[run.column];
  CheckedCheck& checked = column.programs[run.graded].checks[run.check];
  checked.outcome = RunCheck(*run.program, checked.check, column.step_limit);
}

// Each program not yet in a group starts one and collects programs with the same name and the same
// commands from later files. Since files are searched forwards only, a group lists its files in
// rising order, and a program that finds no partner is dropped.
std::vector<SamePrograms> FindSamePrograms(const std::vector<CheckedFile>& files) {
  std::vector<SamePrograms> groups;
  // The group each program joined, so that none is counted twice.
  std::vector<std::vector<std::vector<bool>>> grouped(files.size());
  for (std::size_t f = 0; f < files.size(); ++f) {
    grouped[f].resize(files[f].programs.size());
    for (std::size_t c = 0; c < files[f].programs.size(); ++c)
      grouped[f][c].assign(files[f].programs[c].programs.size(), false);
  }
  for (std::size_t f = 0; f < files.size(); ++f)
    for (std::size_t c = 0; c < files[f].programs.size(); ++c)
      for (std::size_t p = 0; p < files[f].programs[c].programs.size(); ++p) {
        const CheckedProgram& column = files[f].programs[c];
        const GradedProgram& program = column.programs[p];
        if (program.commands.empty() || grouped[f][c][p]) continue;
        SamePrograms group{column.name, {{f, c, p}}};
        // One a file: a file's two programs of a name alike are one program written twice.
        for (std::size_t g = f + 1; g < files.size(); ++g)
          for (std::size_t d = 0; d < files[g].programs.size(); ++d) {
            const CheckedProgram& other = files[g].programs[d];
            if (other.name != column.name) continue;
            // Files are searched in order, so looking at the group's last member is enough to see
            // whether file g is already in it. If file g has two equal programs, the first joins
            // and the second stays out.
            for (std::size_t q = 0; q < other.programs.size(); ++q)
              if (!grouped[g][d][q] && other.programs[q].commands == program.commands &&
                  group.programs.back().file != g) {
                group.programs.push_back({g, d, q});
                grouped[g][d][q] = true;
              }
          }
        grouped[f][c][p] = true;
        if (group.programs.size() > 1) groups.push_back(std::move(group));
      }
  return groups;
}

// Names at most kSameFilesNamed files and counts the rest, so the line stays short in a large
// class: with room for three, five files give three names and "and 2 more files".
std::string SameFilesText(const std::vector<std::string>& files) {
  std::string list;
  const std::size_t named = std::min(files.size(), kSameFilesNamed);
  for (std::size_t i = 0; i < named; ++i) list += (i > 0 ? ", " : "") + Printable(files[i]);
  const std::size_t more = files.size() - named;
  if (more > 0)
    list += Format(ngettext(" and %zu more file", " and %zu more files",
                            PluralOf(static_cast<std::int64_t>(more))),
                   more);
  return list;
}

// The groups hold indices, and only same_in is changed here, which the search does not look at, so
// they stay valid throughout the loop. The lists are cleared first, so calling this again does not
// double them.
void NameSamePrograms(std::vector<CheckedFile>& files) {
  for (const SamePrograms& group : FindSamePrograms(files))
    for (const SameProgram& at : group.programs) {
      GradedProgram& program = files[at.file].programs[at.column].programs[at.program];
      program.same_in.clear();
      // A group has one program a file, so no name is repeated: with files 0, 2 and 5 in a group,
      // the program in file 2 gets the names of 0 and 5.
      for (const SameProgram& other : group.programs)
        if (other.file != at.file) program.same_in.push_back(files[other.file].file);
    }
}

// The teacher's checks are counted although none was run, so the file scores 0 of them instead of
// dropping out of the totals. Without tasks there is nothing to count and the number is left as it
// was.
CheckedFile UnreadFile(const std::string& file, const std::string& error,
                       const CatalogueText* tasks) {
  CheckedFile out;
  out.file = file;
  out.error = error;
  if (tasks)
    for (const CatalogueProgram& task : tasks->programs) out.unread_checks += task.checks.size();
  return out;
}

// Tells how the run ended without judging it; FailureText puts the verdict around it. Where two
// numbers stand in one sentence, the plural follows the length of the loop, not the step it starts
// from.
std::string HappenedText(const CheckOutcome& o) {
  using Ended = CheckOutcome::Ended;
  std::string out;
  switch (o.ended) {
    case Ended::kStopped:
      out =
          Format(ngettext("stopped after %lld step", "stopped after %lld steps", PluralOf(o.steps)),
                 Number(o.steps));
      break;
    case Ended::kFault:
      out = Format(_("fault at step %lld in command %d"), Number(o.steps), o.command);
      break;
    case Ended::kLoop:
      out =
          Format(ngettext("no stop: a loop of %lld step from step %lld",
                          "no stop: a loop of %lld steps from step %lld", PluralOf(o.loop_length)),
                 Number(o.loop_length), Number(o.loop_from));
      break;
    case Ended::kEmptyPosition:
      out = Format(_("no stop: an empty position, command %d"), o.command);
      break;
    case Ended::kStepLimit:
      out = Format(
          ngettext("no stop within %lld step", "no stop within %lld steps", PluralOf(o.step_limit)),
          Number(o.step_limit));
      break;
  }
  // Added whatever the ending was, since a lost mark may explain a wrong result even after a
  // normal stop.
  if (o.mark_lost_at > 0)
    out += Format(_("; a mark was pushed off the tape at step %lld"), Number(o.mark_lost_at));
  return out;
}

// Empty for a passed check, which the JSON document turns into null.
std::string FailureText(const CheckedCheck& c) {
  using Verdict = CheckOutcome::Verdict;
  const std::string happened = HappenedText(c.outcome);
  switch (c.outcome.verdict) {
    case Verdict::kPassed: return "";
    case Verdict::kWrongCells: return Format(_("wrong cells: %s"), happened.c_str());
    case Verdict::kWrongHead: return Format(_("the head ends elsewhere: %s"), happened.c_str());
    case Verdict::kWrongPattern: return Format(_("other marks: %s"), happened.c_str());
    case Verdict::kNoFault: return Format(_("%s; expected a fault"), happened.c_str());
    case Verdict::kNoStop: return happened;  // a fault, a loop, the step limit say it all
  }
  return happened;
}

// Both the ruler and the JSON document ask this, so they leave out the tape for the same endings.
bool TapeAtTheEndShown(const CheckOutcome& outcome) {
  return outcome.ended == CheckOutcome::Ended::kStopped ||
         outcome.ended == CheckOutcome::Ended::kFault;
}

// Puts the tapes under each other by position: the tape before starts at 0, and the one at the end
// at tape_from, which may be negative. Placed keeps pointers into `c`, so they are good only
// during this call.
std::vector<RulerTape> TapesOnOneRuler(const CheckedCheck& c) {
  struct Placed {
    std::string label;
    const TapePicture* picture;
    int from;
  };
  std::vector<Placed> placed{{_("before:"), &c.check.before, 0}};
  switch (c.check.kind) {
    case CatalogueCheck::Kind::kAligned:
      placed.push_back({_("expected:"), &c.check.after, 0});
      break;
    case CatalogueCheck::Kind::kShifted:
      // A pattern has no place of its own: it is drawn from the first cell of the tape before.
      placed.push_back({_("expected anywhere:"), &c.check.after, 0});
      break;
    case CatalogueCheck::Kind::kFault: break;
  }
  if (TapeAtTheEndShown(c.outcome))
    placed.push_back({_("got:"), &c.outcome.tape, c.outcome.tape_from});
  // Starting from 0 means only a tape that reaches further left moves the others. If the final
  // tape starts at -2, the tape before gets 3 * 2 = 6 blanks and the final one none, so the
  // padding is never negative.
  int leftmost = 0;
  for (const Placed& p : placed) leftmost = std::min(leftmost, p.from);
  std::vector<RulerTape> out;
  for (const Placed& p : placed) {
    // Three characters a cell, the same as the loop below writes; changing one without the other
    // would shift the tapes against each other.
    std::string cells(static_cast<std::size_t>(3 * (p.from - leftmost)), ' ');
    for (std::size_t i = 0; i < p.picture->marked.size(); ++i) {
      // Compared as int, so a head outside the picture matches no cell and simply gets no
      // brackets.
      const bool head = static_cast<int>(i) == p.picture->head;
      cells += head ? '[' : ' ';
      cells += p.picture->marked[i] ? 'v' : '.';
      cells += head ? ']' : ' ';
    }
    // Removes the blanks after the last cell. If the text is all blanks, find_last_not_of gives
    // npos, adding 1 wraps to 0, and the whole text is erased.
    cells.erase(cells.find_last_not_of(' ') + 1);
    out.push_back({p.label, cells});
  }
  return out;
}

namespace {

// The failed checks of one program, each with its line in the file the checks came from.
std::string FailedChecks(const CheckedProgram& column, const GradedProgram& program,
                         const std::string& indent) {
  // Nothing comes out when all checks passed. The place named is in the checks' file, which with a
  // teacher's tasks is not the student's file.
  std::string out;
  for (const CheckedCheck& c : program.checks) {
    if (c.outcome.Passed()) continue;
    out += indent + ProblemText({column.checks_file, c.check.line, CheckNotation(c.check)}) + "\n" +
           indent + "  " + FailureText(c) + "\n" + RulerText(c, indent + "    ");
  }
  return out;
}

std::string NamesList(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + Quoted(name);
  return out;
}

// "2/2 (steps: 3, 5)": the checks passed of all, and the steps each passed one took.
std::string Score(const GradedProgram* program, std::size_t all) {
  // A null program, one missing or unreadable, scores 0 of all and gets no list of steps.
  std::string out = std::to_string(program ? program->Passed() : 0) + "/" + std::to_string(all);
  const std::vector<std::int64_t> steps =
      program ? program->PassedSteps() : std::vector<std::int64_t>();
  if (steps.empty()) return out;
  std::string list;
  for (std::int64_t n : steps) list += (list.empty() ? "" : ", ") + std::to_string(n);
  return out + " " + Format(_("(steps: %s)"), list.c_str());
}

// "the same program as in FILE, FILE", a line of its own, or nothing.
std::string SameText(const GradedProgram& program, const std::string& indent) {
  if (program.same_in.empty()) return "";
  return indent + Format(_("the same program as in %s"), SameFilesText(program.same_in).c_str()) +
         "\n";
}

// Three layouts: no program of the name, just one, or several. A missing or unreadable program
// still shows its score out of all the checks, so the lines add up to the file's total.
std::string ColumnReport(const CheckedFile& file, const CheckedProgram& column) {
  const std::string head = "  " + Quoted(column.name) + ": ";
  if (column.Missing()) {
    std::string out =
        head + Score(nullptr, column.checks.size()) + "\n    " +
        (file.names.empty() ? std::string(_("no program of this name; the file has none"))
                            : Format(_("no program of this name; the file has: %s"),
                                     NamesList(file.names).c_str())) +
        "\n";
    for (const std::string& near : column.near)
      out += "    " + Format(_("did you mean %s?"), Quoted(near).c_str()) + "\n";
    return out;
  }
  if (column.programs.size() == 1) {
    const GradedProgram& program = column.programs[0];
    if (!program.error.empty())
      return head + Score(nullptr, column.checks.size()) + "\n    " + program.error + "\n" +
             SameText(program, "    ");
    return head + Score(&program, column.checks.size()) + "\n" + SameText(program, "    ") +
           FailedChecks(column, program, "    ");
  }
  // Two programs of one name: both graded, the teacher decides which counts.
  std::string out = head +
                    Format(ngettext("%zu program of this name", "%zu programs of this name",
                                    PluralOf(static_cast<std::int64_t>(column.programs.size()))),
                           column.programs.size()) +
                    "\n";
  for (const GradedProgram& program : column.programs) {
    // The name is the same for all of these, so the line in the file is what tells them apart.
    out += "    " + PlaceText(file.file, program.line) + ": ";
    if (!program.error.empty()) {
      out += Score(nullptr, column.checks.size()) + "\n      " + program.error + "\n" +
             SameText(program, "      ");
      continue;
    }
    out += Score(&program, column.checks.size()) + "\n" + SameText(program, "      ") +
           FailedChecks(column, program, "      ");
  }
  return out;
}

}  // namespace

// The plural follows the number of all checks, not of those passed: "1 of 5 checks passed".
std::string ChecksPassed(int passed, std::size_t all) {
  return Format(ngettext("%d of %zu check passed", "%d of %zu checks passed",
                         PluralOf(static_cast<std::int64_t>(all))),
                passed, all);
}

// A column's checks count once, however many programs they ran on, which matches Passed taking the
// best program only.
std::size_t CheckedFile::Checks() const {
  std::size_t all = unread_checks;
  for (const CheckedProgram& column : programs) all += column.checks.size();
  return all;
}

int CheckedFile::Passed() const {
  int passed = 0;
  for (const CheckedProgram& column : programs) passed += column.Passed();
  return passed;
}

std::string TextReport(const std::vector<CheckedFile>& files) {
  std::string out;
  std::size_t all = 0, unread = 0;
  int passed = 0;
  for (const CheckedFile& file : files) {
    // Counted before the test for an error, so an unread file's checks still lower the class's
    // total.
    all += file.Checks();
    passed += file.Passed();
    if (!file.error.empty()) {
      ++unread;
      out += file.error + "\n\n";
      continue;
    }
    out += PlaceText(file.file, 0) + ": " +
           (file.Checks() == 0 ? std::string(_("no checks at all"))
                               : ChecksPassed(file.Passed(), file.Checks())) +
           "\n";
    for (const std::string& note : file.notes) out += "  " + note + "\n";
    for (const CheckedProgram& column : file.programs) out += ColumnReport(file, column);
    out += "\n";
  }
  // The numbers, each with its own plural form: the files, the checks, the files not read.
  const std::string checked_files =
      Format(ngettext("%zu file", "%zu files", PluralOf(static_cast<std::int64_t>(files.size()))),
             files.size());
  out += Format(ngettext("%s, %d of %zu check passed", "%s, %d of %zu checks passed",
                         PluralOf(static_cast<std::int64_t>(all))),
                checked_files.c_str(), passed, all);
  if (unread > 0)
    out += Format(ngettext("; %zu file could not be read", "; %zu files could not be read",
                           PluralOf(static_cast<std::int64_t>(unread))),
                  unread);
  return out + "\n";
}

// Gives 2 if a file could not be read, 1 if something failed or there was nothing to check, and 0
// if all checks passed. An unread file decides at once, even when failures were seen before it.
int CheckExitCode(const std::vector<CheckedFile>& files) {
  bool failed = false, any = false;
  for (const CheckedFile& file : files) {
    if (!file.error.empty()) return 2;
    any = any || file.Checks() > 0;
    failed = failed || file.Passed() < static_cast<int>(file.Checks());
    // A column whose own checks could not be read has none, and has still failed.
    for (const CheckedProgram& column : file.programs)
      for (const GradedProgram& program : column.programs)
        failed = failed || !program.error.empty();
  }
  // Having no checks at all counts as a failure, and so does an empty list of files, so that a run
  // that tested nothing does not look like success.
  return failed || !any ? 1 : 0;
}

}  // namespace pm
