// The page's "Проверить программы": the checks of the page's catalogue run by the same check
// runner as `postmachine --check`, the results handed to web/check.js as JSON.
#include "browser_check.h"

#include <emscripten.h>

#include <string>

#include "check/check_report.h"
#include "platform/cp866.h"

namespace {

std::string Json(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A tape as cells: {"cells": "v..v", "head": 1, "from": -1}, head -1 for none, `from` where its
// first cell stands from the first cell of the tape before, so that the three line up.
std::string JsonTape(const pm::TapePicture& picture, int from = 0) {
  std::string cells;
  for (bool marked : picture.marked) cells += marked ? 'v' : '.';
  return "{\"cells\":" + Json(cells) + ",\"head\":" + std::to_string(picture.head) +
         ",\"from\":" + std::to_string(from) + "}";
}

std::string JsonFailure(const pm::CheckedCheck& c) {
  const bool fault = c.check.kind == pm::CatalogueCheck::Kind::kFault;
  return "{\"line\":" + std::to_string(c.check.line) +
         ",\"check\":" + Json(pm::CheckNotation(c.check)) +
         ",\"what\":" + Json(pm::FailureText(c)) + ",\"before\":" + JsonTape(c.check.before) +
         ",\"expected\":" + (fault ? "null" : JsonTape(c.check.after)) +
         ",\"shifted\":" + (c.check.kind == pm::CatalogueCheck::Kind::kShifted ? "true" : "false") +
         ",\"got\":" +
         (pm::TapeAtTheEndShown(c.outcome) ? JsonTape(c.outcome.tape, c.outcome.tape_from)
                                           : "null") +
         "}";
}

}  // namespace

extern "C" {

// The checks of the catalogue in the `size` bytes at `bytes`, each program on its own checks:
// {"error": "LINE: what"} or {"summary", "passed", "total", "programs": [{"name", "passed",
// "total", "missing", "failures": [...]}]}; a task without its program is "missing".
// The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* pm_run_checks(const char* bytes, int size) {
  static std::string json;
  // The page's catalogue is the one the program keeps: read strictly, it has no troubles.
  pm::CheckedCatalogue read;
  pm::CatalogueError error;
  const std::string_view file(bytes, static_cast<std::size_t>(size < 0 ? 0 : size));
  if (!pm::ParseCatalogue(file, read.text, error)) {
    json = "{\"error\":" + Json(pm::ErrorText(error)) + "}";
    return json.c_str();
  }
  read.troubles.resize(read.text.programs.size());
  const pm::CheckedFile checked = pm::CheckCatalogue("", read, nullptr, "", pm::kDefaultStepLimit);
  // The whole catalogue's count in the words `postmachine --check` says it with, for the
  // page's message line.
  json = "{\"summary\":" + Json(pm::ChecksPassed(checked.Passed(), checked.Checks())) +
         ",\"passed\":" + std::to_string(checked.Passed()) +
         ",\"total\":" + std::to_string(checked.Checks()) + ",\"programs\":[";
  for (std::size_t i = 0; i < checked.programs.size(); ++i) {
    const pm::CheckedProgram& program = checked.programs[i];
    if (i > 0) json += ',';
    json += "{\"name\":" + Json(pm::Cp866ToUtf8(program.name)) +
            ",\"passed\":" + std::to_string(program.Passed()) +
            ",\"total\":" + std::to_string(program.checks.size()) +
            ",\"missing\":" + (program.Missing() ? "true" : "false") + ",\"failures\":[";
    bool first = true;
    if (const pm::GradedProgram* best = program.Best())
      for (const pm::CheckedCheck& c : best->checks) {
        if (c.outcome.Passed()) continue;
        if (!first) json += ',';
        first = false;
        json += JsonFailure(c);
      }
    json += "]}";
  }
  json += "]}";
  return json.c_str();
}

}  // extern "C"

// clang-format off
EM_JS(void, JsOfferChecks, (), {
  if (!window.PostMachineChecks) return;
  PostMachineChecks.setRunner(function (bytes) {
    const at = _pm_catalogue_buffer(bytes.length);
    HEAPU8.set(bytes, at);
    return UTF8ToString(_pm_run_checks(at, bytes.length));
  });
});
// clang-format on

namespace pm {

void OfferProgramChecks() {
  JsOfferChecks();
}

}  // namespace pm
