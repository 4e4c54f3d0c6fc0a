// Recordings in the page: a life of the program recorded into the page's memory when the page
// asks ("Записать", web/recording.js), and a life that replays a recording the page opened (a
// .cast file, a #replay= link), with the recording's catalogue, changing nothing stored. The
// format is the terminal's (console/recording_cast.h): each side plays what the other made.
#pragma once

#include <memory>
#include <string>

#include "console/browser_console.h"
#include "console/recording_cast.h"

namespace pm {

// The life being begun records, when the page has asked for that: the header (with the
// catalogue the life starts with) and then everything the console shows and takes, line by
// line into the page. Told the program's end, or gone with the life.
class PageRecording {
 public:
  PageRecording(BrowserConsole& console, const std::string& catalogue);
  ~PageRecording();
  PageRecording(const PageRecording&) = delete;
  PageRecording& operator=(const PageRecording&) = delete;
  // The program ended by itself with `code`.
  void End(int code);

 private:
  class Sink;
  BrowserConsole& console_;
  std::unique_ptr<Sink> sink_;
  std::unique_ptr<Recorder> recorder_;
};

// Replays the recording the page has opened for this life, if it has: the program run anew
// with the recording's keys until the recording's end, a parting, or the page's ESC, and the
// outcome told to the page. False when this life is no replay.
bool RunPageReplay(BrowserConsole& console);

// Gives the page the program's own reader of recordings, so that a file or a link is refused
// before anything restarts.
void OfferRecordingCheck();

}  // namespace pm
