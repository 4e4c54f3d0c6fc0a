/*
 * Gives each checked file a report of its own: a name taken from the file's path, the pairs of
 * files whose names would collide, and the text TextReport makes of that file alone.
 */
#include "check/feedback.h"

#include <map>

namespace pm {

std::string FeedbackName(const std::string& file) {
  std::string name = file;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const std::size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  if (name.empty()) name = "_";  // "/" alone, a folder that is never read as a file
  constexpr std::string_view kOwn = ".pmc";
  // Strictly longer, so a file named just ".pmc" keeps its name and becomes ".pmc.txt".
  if (name.size() > kOwn.size()) {
    std::string end = name.substr(name.size() - kOwn.size());
    for (char& c : end)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (end == kOwn) name.resize(name.size() - kOwn.size());
  }
  return name + ".txt";
}

std::vector<std::pair<std::size_t, std::size_t>> SharedFeedbackNames(
    const std::vector<std::string>& files) {
  std::map<std::string, std::size_t> first;
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // emplace leaves a stored index alone, so a third file of one name is paired with the first,
    // not the second.
    const auto [at, added] = first.emplace(FeedbackName(files[i]), i);
    if (!added) out.emplace_back(i, at->second);
  }
  return out;
}

std::string FeedbackText(const CheckedFile& file) {
  return TextReport({file});
}

}  // namespace pm
