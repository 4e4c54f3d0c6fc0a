// The folder of `postmachine --check --feedback=DIR`: a text report for each student's file.
// The folder is made when it is missing (that one level only, so that a mistyped path makes
// no tree of folders); each report is written whole to a temporary file beside it, synced,
// and renamed to its name, so that a report is either absent, the old one or the new one.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace pm {

class ReportFolder {
 public:
  explicit ReportFolder(std::string path) : path_(std::move(path)) {}
  // Makes the folder when it does not exist, in a folder that does. "" when it is there,
  // else why not (in the user's language, the `what` of a problem of the folder).
  std::string Open();
  // The report `name` inside, as a message names it.
  std::string PathOf(const std::string& name) const;
  // Whether something of that name is there already (a report, or anything else).
  bool Has(const std::string& name) const;
  // Whether the report `name` would be the file at `other`: a student's file, the tasks.
  bool IsFile(const std::string& name, const std::string& other) const;
  // Writes the report; without `replace`, a name that another program took meanwhile is left
  // as it is. "" on success, else why not (the `what` of a problem of PathOf(name)). Safe to
  // call from several threads at once for different names.
  std::string Write(const std::string& name, std::string_view text, bool replace) const;

 private:
  std::string path_;
  unsigned mode_ = 0666;  // what the user's umask gives a new file, read once
};

}  // namespace pm
