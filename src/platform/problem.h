// A problem the program tells outside its screens, and the one writer that tells it:
//
//   postmachine: FILE:LINE: what
//
// with "FILE:" left out when it is about no file, and "LINE:" when it is about the file as a
// whole. Whoever makes a problem says `what` in the user's language; the writer adds the
// place and the prefix, and quotes the file's name and the text safely for a terminal
// (Printable), so that no message can move the cursor of whoever reads it.
#pragma once

#include <string>

namespace pm {

struct Problem {
  std::string file;  // as the user named it; "" for none
  int line = 0;      // 1-based; 0 for the whole file
  std::string what;  // translated by its maker
};

// "FILE:LINE", "FILE", "LINE" (a text of no file, as the page's) or "": where a problem is,
// the name quoted safely.
std::string PlaceText(const std::string& file, int line);
// "FILE:LINE: what", "FILE: what" or "what": a problem as a report quotes it.
std::string ProblemText(const Problem& problem);
// The line for stderr: "postmachine: " + ProblemText + "\n".
std::string ProblemLine(const Problem& problem);
// ProblemLine written to stderr.
void TellProblem(const Problem& problem);

}  // namespace pm
