/*
 * Turns the graded files into one JSON text. CheckJson walks the files, and FileOf, ColumnOf,
 * ProgramOf and CheckOf each build the tree of their level from the level below; the tree is
 * written in one go at the end. Members come out in the order they were added, so the order of the
 * Add calls is the order of the fields. No check is run here, so the outcomes must be complete
 * before the call. Program names go through Cp866ToUtf8 and file names through Printable on their
 * way into the tree, since the writer takes bytes as they are.
 */
#include "check/check_json.h"

#include <cstdint>
#include <utility>

#include "platform/cp866.h"
#include "platform/printable.h"

namespace pm {

namespace {

// A JSON value, built whole and then written: the document is small (a class's results), and
// a tree keeps every comma and indent in one place.
class Json {
 public:
  using Members = std::vector<std::pair<std::string, Json>>;
  using Items = std::vector<Json>;

  Json() = default;  // null
  Json(bool b) : kind_(Kind::kBool), bool_(b) {}
  Json(int n) : kind_(Kind::kNumber), number_(n) {}
  Json(std::int64_t n) : kind_(Kind::kNumber), number_(n) {}
  // Without this overload a std::size_t would convert equally well to bool, int and std::int64_t,
  // and the call would be ambiguous.
  Json(std::size_t n) : kind_(Kind::kNumber), number_(static_cast<std::int64_t>(n)) {}
  Json(std::string s) : kind_(Kind::kString), text_(std::move(s)) {}
  // Needed beside the std::string overload: a literal would otherwise prefer the built-in
  // conversion from pointer to bool and be written as true.
  Json(const char* s) : kind_(Kind::kString), text_(s) {}
  Json(Items items) : kind_(Kind::kArray), items_(std::move(items)) {}
  // A default Json is null, so an object has to be made by name; one without members is written as
  // {}.
  static Json Object() {
    Json json;
    json.kind_ = Kind::kObject;
    return json;
  }
  // Text, or null when it is empty: "no error" is null, never "".
  static Json TextOrNull(const std::string& text) { return text.empty() ? Json() : Json(text); }

  // Returns the object itself so that calls can be chained. Keys are not compared, so adding one
  // twice writes it twice, and members added to a value that is not an object are never written.
  Json& Add(std::string key, Json value) {
    members_.emplace_back(std::move(key), std::move(value));
    return *this;
  }

  // Appends the value at the place where `out` ends: the caller has already written the indent or
  // the key, and adds the comma and line break itself. `depth` is the nesting of this value: at
  // depth 1 its items stand 4 blanks in and its closing bracket 2.
  void Write(std::string& out, int depth) const {
    const std::string indent(static_cast<std::size_t>(2 * depth + 2), ' ');
    const std::string closing(static_cast<std::size_t>(2 * depth), ' ');
    switch (kind_) {
      case Kind::kNull: out += "null"; return;
      case Kind::kBool: out += bool_ ? "true" : "false"; return;
      case Kind::kNumber: out += std::to_string(number_); return;
      case Kind::kString: WriteString(out, text_); return;
      case Kind::kArray:
        if (items_.empty()) {
          out += "[]";
          return;
        }
        out += "[\n";
        for (std::size_t i = 0; i < items_.size(); ++i) {
          out += indent;
          items_[i].Write(out, depth + 1);
          // JSON allows no comma after the last item, so that one gets only the line break.
          out += i + 1 < items_.size() ? ",\n" : "\n";
        }
        out += closing + "]";
        return;
      case Kind::kObject:
        if (members_.empty()) {
          out += "{}";
          return;
        }
        out += "{\n";
        for (std::size_t i = 0; i < members_.size(); ++i) {
          out += indent;
          WriteString(out, members_[i].first);
          out += ": ";
          members_[i].second.Write(out, depth + 1);
          out += i + 1 < members_.size() ? ",\n" : "\n";
        }
        out += closing + "}";
        return;
    }
  }

 private:
  // The text is UTF-8 already; the quote, the backslash and the control characters are
  // escaped, nothing else.
  static void WriteString(std::string& out, const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
      // Where char is signed, the bytes of Cyrillic letters in UTF-8 are negative and would pass
      // for control characters below 0x20.
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\t') {
        out += "\\t";
      } else if (byte < 0x20 || byte == 0x7F) {
        out += "\\u00";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
      } else {
        out += c;
      }
    }
    out += '"';
  }

  // The kind alone decides which of the fields below Write looks at; the others keep their
  // defaults.
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind_ = Kind::kNull;
  bool bool_ = false;
  std::int64_t number_ = 0;
  std::string text_;
  Items items_;
  Members members_;
};

// These words are part of the document's format, so changing one breaks its readers even if the
// enumerator stays. Note that kShifted is written as "pattern". The return after the switch only
// serves a value outside the enumerators.
const char* KindWord(CatalogueCheck::Kind kind) {
  switch (kind) {
    case CatalogueCheck::Kind::kAligned: return "aligned";
    case CatalogueCheck::Kind::kShifted: return "pattern";
    case CatalogueCheck::Kind::kFault: return "fault";
  }
  return "aligned";
}

const char* VerdictWord(CheckOutcome::Verdict verdict) {
  using Verdict = CheckOutcome::Verdict;
  switch (verdict) {
    case Verdict::kPassed: return "passed";
    case Verdict::kWrongCells: return "wrong-cells";
    case Verdict::kWrongHead: return "wrong-head";
    case Verdict::kWrongPattern: return "wrong-pattern";
    case Verdict::kNoFault: return "no-fault";
    case Verdict::kNoStop: return "no-stop";
  }
  return "no-stop";
}

const char* EndedWord(CheckOutcome::Ended ended) {
  using Ended = CheckOutcome::Ended;
  switch (ended) {
    case Ended::kStopped: return "stopped";
    case Ended::kFault: return "fault";
    case Ended::kLoop: return "loop";
    case Ended::kEmptyPosition: return "empty-position";
    case Ended::kStepLimit: return "step-limit";
  }
  return "stopped";
}

// An empty list becomes an empty array, not null, so a reader can loop over it without a test.
Json Names(const std::vector<std::string>& names) {
  Json::Items items;
  for (const std::string& name : names) items.emplace_back(Cp866ToUtf8(name));
  return items;
}

Json Files(const std::vector<std::string>& files) {
  Json::Items items;
  for (const std::string& file : files) items.emplace_back(Printable(file));
  return items;
}

// Fields that do not apply are null rather than left out, so each check has the same set of keys:
// "expected" is null for a check that wants a fault, and "got" is null when the run ended in
// neither a stop nor a fault.
Json CheckOf(const CheckedCheck& c) {
  const CheckOutcome& o = c.outcome;
  Json json = Json::Object();
  json.Add("line", c.check.line)
      .Add("check", CheckNotation(c.check))
      .Add("kind", KindWord(c.check.kind))
      .Add("before", FormatTapePicture(c.check.before))
      .Add("expected", c.check.kind == CatalogueCheck::Kind::kFault
                           ? Json()
                           : Json(FormatTapePicture(c.check.after)))
      .Add("passed", o.Passed())
      .Add("verdict", VerdictWord(o.verdict))
      .Add("ended", EndedWord(o.ended))
      .Add("steps", o.steps)
      .Add("command", o.command)
      .Add("got", TapeAtTheEndShown(o) ? Json(FormatTapePicture(o.tape)) : Json())
      .Add("got_from", o.tape_from);
  // Stays null unless the run ended in a loop.
  Json loop;
  if (o.ended == CheckOutcome::Ended::kLoop)
    loop = Json::Object().Add("from", o.loop_from).Add("length", o.loop_length);
  // Zero stands for no lost mark and becomes null; a step number is written as it is.
  json.Add("loop", std::move(loop))
      .Add("mark_lost_at", o.mark_lost_at > 0 ? Json(o.mark_lost_at) : Json())
      .Add("failure", Json::TextOrNull(FailureText(c)));
  return json;
}

Json ProgramOf(const GradedProgram& program) {
  Json::Items checks;
  for (const CheckedCheck& c : program.checks) checks.push_back(CheckOf(c));
  // Holds passed checks only, so it can be shorter than "checks" and its places do not match: if
  // the first of two checks failed and the second passed in 5 steps, this is [5].
  Json::Items steps;
  for (std::int64_t n : program.PassedSteps()) steps.emplace_back(n);
  return Json::Object()
      .Add("line", program.line)
      .Add("error", Json::TextOrNull(program.error))
      .Add("passed", program.Passed())
      .Add("passed_steps", std::move(steps))
      .Add("same_as", Files(program.same_in))
      .Add("checks", std::move(checks));
}

// "checks" is a number here but an array in ProgramOf. "passed" is that of the best program, not a
// sum: programs passing 1 and 3 of 4 checks give 3.
Json ColumnOf(const CheckedProgram& column) {
  Json::Items programs;
  for (const GradedProgram& program : column.programs) programs.push_back(ProgramOf(program));
  return Json::Object()
      .Add("task", Cp866ToUtf8(column.name))
      .Add("checks_file", Printable(column.checks_file))
      .Add("checks", column.checks.size())
      .Add("passed", column.Passed())
      .Add("step_limit", column.step_limit)
      .Add("near", Names(column.near))
      .Add("programs", std::move(programs));
}

// A file that could not be read keeps the same fields: its "error" is a text, its "checks" still
// counts the checks it missed, and its lists are empty.
Json FileOf(const CheckedFile& file) {
  Json::Items columns;
  for (const CheckedProgram& column : file.programs) columns.push_back(ColumnOf(column));
  return Json::Object()
      .Add("file", Printable(file.file))
      .Add("error", Json::TextOrNull(file.error))
      .Add("checks", file.Checks())
      .Add("passed", file.Passed())
      .Add("names", Names(file.names))
      .Add("notes", Json::Items(file.notes.begin(), file.notes.end()))
      .Add("tasks", std::move(columns));
}

}  // namespace

// The groups are searched afresh here, but each program's "same_as" comes from same_in, which
// NameSamePrograms fills; call that first, or the two parts of the document will not agree.
std::string CheckJson(const std::vector<CheckedFile>& files,
                      const std::vector<GradeColumn>& columns, const std::string* tasks_file,
                      int exit_code) {
  Json::Items tasks;
  for (const GradeColumn& column : columns)
    tasks.push_back(
        Json::Object().Add("name", Cp866ToUtf8(column.name)).Add("checks", column.checks));
  Json::Items all;
  std::size_t checks = 0, unread = 0;
  int passed = 0;
  for (const CheckedFile& file : files) {
    all.push_back(FileOf(file));
    checks += file.Checks();
    passed += file.Passed();
    if (!file.error.empty()) ++unread;
  }
  Json::Items same;
  // A group holds places in `files`, not copies, so they must be looked up in the very vector that
  // was searched.
  for (const SamePrograms& group : FindSamePrograms(files)) {
    Json::Items programs;
    for (const SameProgram& at : group.programs)
      programs.push_back(
          Json::Object()
              .Add("file", Printable(files[at.file].file))
              .Add("line", files[at.file].programs[at.column].programs[at.program].line));
    same.push_back(
        Json::Object().Add("task", Cp866ToUtf8(group.name)).Add("programs", std::move(programs)));
  }
  // The lists are moved in, so they are empty afterwards and cannot be used below; the totals were
  // counted beforehand.
  Json document = Json::Object();
  document.Add("format", "postmachine-check")
      .Add("version", kCheckJsonVersion)
      .Add("tasks_file", tasks_file ? Json(Printable(*tasks_file)) : Json())
      .Add("tasks", std::move(tasks))
      .Add("files", std::move(all))
      .Add("same_programs", std::move(same))
      .Add("summary", Json::Object()
                          .Add("files", files.size())
                          .Add("unread_files", unread)
                          .Add("checks", checks)
                          .Add("passed", passed))
      .Add("exit_code", exit_code);
  std::string out;
  document.Write(out, 0);
  return out + "\n";
}

}  // namespace pm
