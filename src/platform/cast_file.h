// The file of `--record`, and the reading of `--replay`'s. The recording is written as it
// goes and flushed at every key wait, so that a program that crashes leaves a recording that
// plays up to there; a write that fails stops the recording, never the lesson, and is told
// when the program ends.
#pragma once

#include <string>
#include <string_view>

#include "console/recording_cast.h"

namespace pm {

class CastFile : public RecordingSink {
 public:
  CastFile() = default;
  ~CastFile() override;
  CastFile(const CastFile&) = delete;
  CastFile& operator=(const CastFile&) = delete;

  enum class Opened { kYes, kFailed, kRefused };
  // Creates `path`, or empties it when it is empty already or an earlier recording of the
  // program's; anything else there is left as it is (kRefused). A device or a FIFO is written
  // as it is. The reason in `reason` when not kYes.
  Opened Open(const std::string& path, std::string& reason);
  void Append(std::string_view line) override;
  void Flush() override;
  // Flushes and closes; the first failure since Open, "" for none.
  std::string Close();

 private:
  void Fail(int error);

  int fd_ = -1;
  std::string buffer_;
  std::string error_;
};

// The whole text of a recording; the reason in `error` when it cannot be read.
bool ReadCastFile(const std::string& path, std::string& text, std::string& error);

}  // namespace pm
