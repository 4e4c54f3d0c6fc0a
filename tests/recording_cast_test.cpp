// The recordings' format and replay plan: JSON strings that read back as written, whatever
// bytes they hold; the header and events as players and the replay read them; a recording cut
// short; keys fed at their turns; screens compared at key waits.
#include "console/recording_cast.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/recording_replay.h"
#include "platform/cp866.h"

namespace pm {
namespace {

std::string RoundTrip(std::string_view text) {
  const std::string json = JsonString(text);
  std::size_t at = 0;
  const std::optional<std::string> back = ParseJsonString(json, at);
  EXPECT_TRUE(back) << json;
  EXPECT_EQ(at, json.size()) << json;
  return back.value_or("<none>");
}

TEST(JsonStringTest, EscapesAndReadsBack) {
  struct Case {
    std::string text, json;
  };
  // The row with the NUL needs its explicit length of 9, since a bare literal would end at the
  // first zero byte. U+2028 and U+2029 are escaped although they are valid UTF-8; the other
  // characters outside ASCII stay as they are.
  const Case cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"\"\\", "\"\\\"\\\\\""},
      {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
      {std::string("\0\x01\x1b[1;1H\x7f", 9), "\"\\u0000\\u0001\\u001b[1;1H\\u007f\""},
      {"ВАРИАНТЫ РАБОТЫ:", "\"ВАРИАНТЫ РАБОТЫ:\""},
      {"┌─┐ ► ▼", "\"┌─┐ ► ▼\""},
      {"\u2028\u2029", "\"\\u2028\\u2029\""},
      {"😀", "\"😀\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonString(c.text), c.json) << c.text;
    EXPECT_EQ(RoundTrip(c.text), c.text) << c.json;
  }
}

TEST(JsonStringTest, BytesThatAreNoUtf8BecomeReplacementCharacters) {
  // The literal is split because "\xffb" would take the b as one more hex digit. The impossible
  // byte 0xFF and the lead byte 0xD0 with nothing after it become one U+FFFD each.
  EXPECT_EQ(JsonString("a\xff"
                       "b\xd0"),
            "\"a\uFFFDb\uFFFD\"");
  // These three bytes would encode U+D800, and each is replaced on its own, hence three
  // replacement characters.
  EXPECT_EQ(JsonString("\xed\xa0\x80"), "\"\uFFFD\uFFFD\uFFFD\"");  // a surrogate half
}

TEST(JsonStringTest, ReadsWhatOtherWritersWrite) {
  struct Case {
    std::string json, text;
  };
  // Valid JSON in forms that JsonString would not choose for these texts. The surrogate pair is
  // joined as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  const Case cases[] = {
      {"\"\\u0041\\u0436\\/\"", "Aж/"},
      {"\"\\ud83d\\ude00\"", "😀"},
      {"\"\\u001B\"", "\x1b"},
  };
  for (const Case& c : cases) {
    std::size_t at = 0;
    EXPECT_EQ(ParseJsonString(c.json, at), c.text) << c.json;
  }
  // The reader is stricter than the writer: a raw 0xFF, which JsonString would replace, is refused
  // here. So are a raw line feed, either surrogate half without its partner, and escapes that JSON
  // does not have or that are too short.
  for (const std::string_view bad : {"\"open", "\"\\x41\"", "\"\\u12\"", "\"\\ud83d\"",
                                     "\"\\ude00\"", "\"a\nb\"", "noquote", "\"\xff\""}) {
    std::size_t at = 0;
    EXPECT_FALSE(ParseJsonString(bad, at)) << bad;
  }
}

// Random texts of controls, ASCII, Cyrillic, box drawing and characters beyond the BMP, for a
// bounded time: each reads back as it was.
TEST(JsonStringTest, RandomTextsReadBack) {
  // With a fixed seed the engine gives the same sequence in each run, so a text that fails comes
  // up again; only the number of texts depends on the clock.
  std::mt19937 random(20261226);
  // The first two entries of a row are the bounds of a range, so they must be in order and the
  // range must hold no surrogates. The last two are single characters worth hitting often.
  const char32_t pools[][4] = {{0x00, 0x1F, 0x7F, 0x22},
                               {0x20, 0x7E, 0x5C, 0x2F},
                               {0x410, 0x44F, 0x401, 0x451},
                               {0x2500, 0x257F, 0x2028, 0x25BA},
                               {0x1F600, 0x1F64F, 0x10FFFF, 0xFFFD}};
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  int texts = 0;
  // Goes on until both 300 ms have passed and 200 texts are done, so a slow machine still covers
  // the minimum.
  while (std::chrono::steady_clock::now() < until || texts < 200) {
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < length; ++i) {
      const auto& pool = pools[std::uniform_int_distribution<int>(0, 4)(random)];
      const int pick = std::uniform_int_distribution<int>(0, 3)(random);
      // Pick 0 draws from the whole range; picks 1 to 3 take that entry itself, which makes the
      // upper bound, pool[1], far more frequent than its neighbours.
      const char32_t c = pick == 0
                             ? std::uniform_int_distribution<char32_t>(pool[0], pool[1])(random)
                             : pool[pick];
      AppendUtf8(text, c);
    }
    ASSERT_EQ(RoundTrip(text), text) << JsonString(text);
    ++texts;
  }
}

// Keeps appended lines apart from flushed ones, so a test can tell what has really been handed on
// from what would be lost if the program died now.
struct MemorySink : RecordingSink {
  void Append(std::string_view line) override { pending += line; }
  void Flush() override {
    text += pending;
    pending.clear();
    ++flushes;
  }
  std::string text, pending;
  int flushes = 0;
};

TextScreen ScreenWith(std::string_view cp866) {
  TextScreen screen;
  screen.Write(cp866);
  return screen;
}

// A session as the console tells it: three turns, the keys of the second arriving in a pause
// that shows a run's screen.
struct Session {
  // Members are built in the order of declaration: the sink must come before the recorder that
  // writes to it, and both screens before the constructor body that shows them.
  MemorySink sink;
  Recorder recorder{sink, {1798000000, "xterm", "9.9", std::string("каталог\n")}};
  TextScreen menu = ScreenWith("ВАРИАНТЫ РАБОТЫ:"_cp);
  TextScreen run = ScreenWith("Номеp адpеса пеpехода"_cp);
  Session() {
    recorder.BeginTurn();  // 1: a key wait at the menu, Down typed
    recorder.Output(0.1, "\x1b[1;1HВАРИАНТЫ");
    recorder.KeyWait(0.1, menu);
    // Down is two bytes, a zero and the scan code 'P' (80), so the length must be given or the
    // string would be empty.
    recorder.Keys(0.6, std::string("\0P", 2));
    recorder.BeginTurn();  // 2: a pause, Space typed into it
    recorder.Pause(0.8, run);
    recorder.Keys(0.9, " ");
    recorder.BeginTurn();  // 3: a key wait, the Space waiting already
    recorder.KeyWait(1.0, run);
    recorder.End(1.5, 0);
  }
};

TEST(RecorderTest, WritesAnAsciicastThatReadsBack) {
  Session s;
  EXPECT_TRUE(s.sink.pending.empty()) << "the end is flushed";
  const std::string& text = s.sink.text;
  // The header is compared whole, so a change to any field, its order or its spacing shows here.
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "{\"version\": 2, \"width\": 80, \"height\": 25, \"timestamp\": 1798000000, \"title\": "
            "\"postmachine 9.9\", \"env\": {\"TERM\": \"xterm\"}, \"theme\": {\"fg\": \"#aaaaaa\", "
            "\"bg\": \"#000000\", \"palette\": "
            "\"#000000:#aa0000:#00aa00:#aa5500:#0000aa:#aa00aa:#00aaaa:#aaaaaa:#555555:#ff5555:"
            "#55ff55:#ffff55:#5555ff:#ff55ff:#55ffff:#ffffff\"}, \"postmachine\": {\"version\": "
            "\"9.9\", \"catalogue\": \"каталог\\n\"}}");
  // Each piece is sought on its own, so the order of this list is not that of the file. A key is
  // written twice: as an "i" event with the terminal's sequence, and as "pm-key" with the turn and
  // the byte values. Down in turn 1 thus gives ESC [ B and "1 0 80".
  for (const std::string_view line :
       {"[0.100000, \"o\", \"\\u001b[1;1HВАРИАНТЫ\"]\n", "[0.100000, \"m\", \"main menu\"]\n",
        "[0.600000, \"i\", \"\\u001b[B\"]\n[0.600000, \"pm-key\", \"1 0 80\"]\n",
        "[0.900000, \"i\", \" \"]\n[0.900000, \"pm-key\", \"2 32\"]\n",
        "[0.800000, \"m\", \"run\"]\n[0.800000, \"pm-mark\", \"2\"]\n",
        "[1.500000, \"pm-end\", \"0 3\"]\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;

  std::string error;
  int line = 0;
  const std::optional<Recording> back = ParseRecording(text, error, line);
  ASSERT_TRUE(back) << error << " at " << line;
  EXPECT_EQ(back->version, "9.9");
  EXPECT_EQ(back->catalogue, "каталог\n");
  ASSERT_EQ(back->keys.size(), 2u);
  EXPECT_EQ(back->keys[0].turn, 1);
  EXPECT_EQ(back->keys[0].bytes, std::string("\0P", 2));
  EXPECT_EQ(back->keys[1].turn, 2);
  EXPECT_EQ(back->keys[1].bytes, " ");
  // Only turns 1 and 3 are key waits; the pause of turn 2 leaves a marker but no wait.
  ASSERT_EQ(back->waits.size(), 2u);
  EXPECT_EQ(back->waits[1].turn, 3);
  EXPECT_EQ(back->waits[1].digest, ScreenDigest(s.run));
  ASSERT_EQ(back->markers.size(), 2u);
  EXPECT_EQ(back->markers[1].name, "run");
  EXPECT_EQ(back->markers[1].turn, 2) << "the pause's, not the next key wait's";
  // The first pm-mark is the one written right after the pause's own "run" marker, so the search
  // covers only what follows that marker.
  EXPECT_EQ(text.find("\"m\", \"run\"", text.find("pm-mark")), std::string::npos)
      << "the same screen at the key wait is no new marker";
  EXPECT_EQ(back->last_turn, 3);
  EXPECT_TRUE(back->ended);
  EXPECT_FALSE(back->stopped);

  // Stopped by hand (the page's button) instead of ended: read as such, not as the end.
  std::string stopped = text.substr(0, text.find("[1.500000, \"pm-end\""));
  // The time must not be earlier than the key wait at 1.0, since the parser refuses events that go
  // back in time.
  stopped += "[1.200000, \"pm-stop\", \"\"]\n";
  const std::optional<Recording> by_hand = ParseRecording(stopped, error, line);
  ASSERT_TRUE(by_hand) << error << " at " << line;
  EXPECT_TRUE(by_hand->stopped);
  EXPECT_FALSE(by_hand->ended);
}

TEST(RecorderTest, FlushesAtEveryKeyWaitOnly) {
  MemorySink sink;
  Recorder recorder(sink, {});
  // Counted from here, because the recorder may already have flushed its header.
  const int at_start = sink.flushes;
  recorder.BeginTurn();
  recorder.Output(0, "x");
  recorder.Keys(0, "a");
  EXPECT_EQ(sink.flushes, at_start);
  // The flush takes along the output and keys appended before it, so all of them are handed on by
  // the time the program sits waiting.
  recorder.KeyWait(0, TextScreen{});
  EXPECT_EQ(sink.flushes, at_start + 1);
  EXPECT_TRUE(sink.pending.empty());
}

TEST(ReplayTest, FeedsKeysAtTheirTurnsAndComparesScreens) {
  Session s;
  std::string error;
  int line = 0;
  Replay replay(*ParseRecording(s.sink.text, error, line));
  replay.BeginTurn();
  const Replay::Verdict first = replay.AtKeyWait(s.menu, false);
  EXPECT_EQ(first.outcome, Replay::Outcome::kSame);
  // From the wait at 0.1 to its key at 0.6.
  EXPECT_DOUBLE_EQ(replay.ThinkSeconds(), 0.5);
  EXPECT_EQ(replay.TakeDueKeys(), std::string("\0P", 2));
  replay.BeginTurn();  // the pause: its key is due, though nobody looks yet
  EXPECT_EQ(replay.TakeDueKeys(), " ");
  replay.BeginTurn();
  EXPECT_EQ(replay.AtKeyWait(s.run, true).outcome, Replay::Outcome::kSame);
  EXPECT_EQ(replay.AtEnd().outcome, Replay::Outcome::kSame);

  // Another screen at the same wait: the replay parts there, at the wait's line.
  replay.Rewind();
  // Rewind puts the replay before turn 1, so a turn must begin again before a wait can be
  // compared.
  replay.BeginTurn();
  const Replay::Verdict other = replay.AtKeyWait(s.run, false);
  EXPECT_EQ(other.outcome, Replay::Outcome::kParted);
  EXPECT_EQ(other.line, replay.Of().waits[0].line);
  // A key wait at another turn parts too.
  replay.Rewind();
  replay.BeginTurn();
  // Now at turn 2, which was a pause in the recording: the menu's screen matches the wait of turn
  // 1, but the turn does not.
  replay.BeginTurn();
  EXPECT_EQ(replay.AtKeyWait(s.menu, false).outcome, Replay::Outcome::kParted);
}

TEST(ReplayTest, MarkersAroundTheTurn) {
  Session s;
  std::string error;
  int line = 0;
  Replay replay(*ParseRecording(s.sink.text, error, line));
  // The markers stand at turns 1 and 2. Both searches leave out the turn they are given, so from 1
  // the next is 2 and from 2 the previous is 1; beyond the outermost markers there is none.
  EXPECT_EQ(replay.NextMarker(0), 1);
  EXPECT_EQ(replay.PreviousMarker(0), std::nullopt);
  EXPECT_EQ(replay.NextMarker(1), 2);
  EXPECT_EQ(replay.PreviousMarker(2), 1);
  EXPECT_EQ(replay.NextMarker(2), std::nullopt);
}

// What the program does after the last recorded turn was never recorded, unless its own end
// closes the recording: a replay stops there instead of running on or waiting for keys that
// will not come.
TEST(ReplayTest, GoesNoFurtherThanTheRecordingUnlessTheProgramEndedIt) {
  // The digest is only there to make a well-formed wait: this test begins turns without ever
  // comparing a screen.
  const std::string start = HeaderLine({}) +
                            "[0.1, \"pm-wait\", \"1 0000000000000000\"]\n"
                            "[0.2, \"pm-key\", \"1 13\"]\n";
  struct Case {
    std::string end;
    long last_turn_replayed;  // -1: runs on to the program's end
  };
  // "pm-end" holds the exit status and the last turn. 130 and 143 are 128 plus the signals 2 and
  // 15, so the program was interrupted and the replay stops after turn 5; with status 0 it never
  // counts as past the end. A marker extends the recording too: "pm-mark" 4 moves the end from the
  // key's turn 1 to turn 4.
  const Case cases[] = {
      {"[0.9, \"pm-end\", \"130 5\"]\n", 5},  // Ctrl+C in the pause of turn 5
      {"[0.9, \"pm-end\", \"143 5\"]\n", 5},  // SIGTERM
      {"", 1},                                // cut short after the key
      {"[0.9, \"pm-stop\", \"\"]\n", 1},      // stopped by hand
      {"[0.5, \"m\", \"run\"]\n[0.5, \"pm-mark\", \"4\"]\n", 4},
      {"[0.9, \"pm-end\", \"0 5\"]\n", -1},
  };
  for (const Case& c : cases) {
    std::string error;
    int line = 0;
    const std::optional<Recording> recording = ParseRecording(start + c.end, error, line);
    ASSERT_TRUE(recording) << c.end << ": " << error;
    Replay replay(*recording);
    // Eight turns go beyond the largest limit, 5, so each row with a limit is seen on both sides
    // of it: turn 5 is still inside, turn 6 is past.
    for (long turn = 1; turn <= 8; ++turn) {
      replay.BeginTurn();
      const bool past = c.last_turn_replayed >= 0 && turn > c.last_turn_replayed;
      EXPECT_EQ(replay.PastItsEnd(), past) << c.end << " at turn " << turn;
    }
  }
}

// Cut anywhere after its header, a recording still reads, without its end; the replay runs
// out where it does.
TEST(ReplayTest, ARecordingCutAnywhereReadsUpToTheCut) {
  Session s;
  const std::string& text = s.sink.text;
  // The first cut leaves the header alone, the last one drops the final "]" and line feed. A cut
  // of the line feed alone is left out, as the end event would then be complete.
  for (std::size_t cut = text.find('\n') + 1; cut < text.size() - 1; ++cut) {
    std::string error;
    int line = 0;
    const std::optional<Recording> back = ParseRecording(text.substr(0, cut), error, line);
    ASSERT_TRUE(back) << "cut at " << cut << ": " << error;
    EXPECT_FALSE(back->ended) << cut;
    Replay replay(*back);
    replay.BeginTurn();
    const Replay::Outcome first = replay.AtKeyWait(s.menu, false).outcome;
    // Early cuts lose the wait of turn 1, so the outcome need not be kSame; but missing data must
    // not pass for a different screen.
    EXPECT_NE(first, Replay::Outcome::kParted) << cut;
  }
}

TEST(ParseRecordingTest, RefusesWhatIsNoRecordingOfOurs) {
  const std::string header = HeaderLine({});
  struct Case {
    std::string text;
    int line;
  };
  const Case cases[] = {
      {"", 1},
      {"not json\n", 1},
      {"{\"version\": 1, \"width\": 80, \"height\": 25}\n", 1},
      {"{\"version\": 2, \"width\": 80, \"height\": 25}\n[0.1, \"o\", \"x\"]\n", 1},
      {header + "[0.1, \"o\"]\n", 2},
      {header + "[0.2, \"o\", \"x\"]\n[0.1, \"o\", \"y\"]\n", 3},
      {header + "[0.1, \"pm-key\", \"1 0\"]\n", 2},
      {header + "[0.1, \"pm-key\", \"1 300\"]\n", 2},
      {header + "[0.1, \"pm-key\", \"x 13\"]\n", 2},
      {header + "[0.1, \"pm-wait\", \"1 nothex\"]\n", 2},
      {header + "garbage\n[0.1, \"o\", \"x\"]\n", 2},
      {header + "[0.1, \"pm-mark\", \"3\"]\n", 2},
      {header + "[0.1, \"m\", \"run\"]\n[0.1, \"pm-mark\", \"x\"]\n", 3},
  };
  for (const Case& c : cases) {
    std::string error;
    // Starts at 0, a number no row expects, so the parser has to set it.
    int line = 0;
    EXPECT_FALSE(ParseRecording(c.text, error, line)) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
    EXPECT_FALSE(error.empty());
  }
}

TEST(ScreenNameTest, NamesTheScreensByTheirTexts) {
  struct Case {
    std::string_view cp866, name;
  };
  // The title of the speed box contains the words of the run modes title, so a looser match could
  // name it "run modes". A screen with no known text gets an empty name.
  const Case cases[] = {
      {"ВАРИАНТЫ РАБОТЫ:"_cp, "main menu"},
      {" РЕЖИМЫ РАБОТЫ:"_cp, "run modes"},
      {"Поставить метку"_cp, "editor"},
      {"ВВОД НОВОЙ ПРОГРАММЫ"_cp, "entry"},
      {"ВЫХОД - ESC"_cp, "help"},
      {"Номеp адpеса пеpехода"_cp, "run"},
      {"АВТОМАТИЧЕСКИЕ РЕЖИМЫ РАБОТЫ"_cp, "run speed"},
      {"nothing known"_cp, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenName(ScreenWith(c.cp866)), c.name) << c.name;
}

TEST(ScreenDigestTest, TellsCellsColoursAndCursorApart) {
  const TextScreen blank;
  // Each copy differs from the blank screen in one respect only: a glyph in the last cell, a
  // colour in the first, or the cursor one column on. A digest that skipped any of these would
  // repeat another.
  TextScreen glyph = blank, colour = blank, cursor = blank;
  glyph.At(80, 25).byte = 'x';
  colour.At(1, 1).attr = 0x1E;
  cursor.MoveCursor(2, 1);
  const std::string digests[] = {ScreenDigest(blank), ScreenDigest(glyph), ScreenDigest(colour),
                                 ScreenDigest(cursor)};
  for (std::size_t i = 0; i < 4; ++i) {
    // Sixteen characters, as long as the digest in a "pm-wait" event.
    EXPECT_EQ(digests[i].size(), 16u);
    for (std::size_t j = i + 1; j < 4; ++j) EXPECT_NE(digests[i], digests[j]) << i << " " << j;
  }
  // Two screens built separately must agree, since a replay compares its own screens with digests
  // taken in an earlier run.
  EXPECT_EQ(ScreenDigest(blank), ScreenDigest(TextScreen{}));
}

}  // namespace
}  // namespace pm
