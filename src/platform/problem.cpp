#include "platform/problem.h"

#include <cstdio>

#include "platform/locale_charset.h"
#include "platform/printable.h"

namespace pm {

namespace {

// How every line the program writes on stderr starts: the name a script and a person look
// for among the lines of several programs.
constexpr char kPrefix[] = "postmachine: ";

}  // namespace

std::string PlaceText(const std::string& file, int line) {
  const std::string number = line > 0 ? std::to_string(line) : "";
  if (file.empty()) return number;
  return PrintableFileName(file) + (number.empty() ? "" : ":" + number);
}

std::string ProblemText(const Problem& problem) {
  const std::string place = PlaceText(problem.file, problem.line);
  // Printable leaves what it made as it is: a `what` whose maker quoted a piece of a file
  // comes out the same.
  return (place.empty() ? "" : place + ": ") + Printable(problem.what);
}

std::string ProblemLine(const Problem& problem) {
  return kPrefix + ProblemText(problem) + "\n";
}

void TellProblem(const Problem& problem) {
  std::fputs(ToLocaleText(ProblemLine(problem)).c_str(), stderr);
}

}  // namespace pm
