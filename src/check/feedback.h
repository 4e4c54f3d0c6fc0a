// The report for each student of `postmachine --check --feedback=DIR`: what the class's
// report says of that one file, and its own count of the checks passed. Pure code; the folder
// is platform/report_folder.h.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "check/check_report.h"

namespace pm {

// The report's name: the file's own name without its folders, ".pmc" (in any letter case)
// replaced by ".txt", or ".txt" added to a name without ".pmc": "class/ivanov.pmc" is
// "ivanov.txt", "work.cat" is "work.cat.txt".
std::string FeedbackName(const std::string& file);

// Files whose reports would take one name (the same name in two folders, or one file named
// twice): each later file with the first one of its report's name, by their indices.
std::vector<std::pair<std::size_t, std::size_t>> SharedFeedbackNames(
    const std::vector<std::string>& files);

// The file's part of TextReport, word for word, and the last line that counts its checks.
std::string FeedbackText(const CheckedFile& file);

}  // namespace pm
