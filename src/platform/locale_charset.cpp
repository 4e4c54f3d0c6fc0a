#include "platform/locale_charset.h"

#include <iconv.h>

#include <cerrno>
#include <utility>

#include "platform/cp866.h"
#include "platform/utf8.h"

namespace pm {

namespace {

// One iconv conversion, given back at the end.
class Iconv {
 public:
  Iconv(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Iconv() {
    if (Works()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool Works() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts from `at` on into `out`, until the end or a byte sequence that stops it: what
  // errno said then (0 at the end); `at` past what was converted.
  int Convert(std::string_view in, std::size_t& at, std::string& out) {
    char buffer[256];
    while (at < in.size()) {
      char* from = const_cast<char*>(in.data() + at);
      std::size_t from_left = in.size() - at;
      char* to = buffer;
      std::size_t to_left = sizeof buffer;
      const std::size_t done = iconv(cd_, &from, &from_left, &to, &to_left);
      const int error = done == static_cast<std::size_t>(-1) ? errno : 0;
      out.append(buffer, static_cast<std::size_t>(to - buffer));
      at = in.size() - from_left;
      if (error != 0 && error != E2BIG) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // the shift state back to its start
        return error;
      }
    }
    return 0;
  }

 private:
  iconv_t cd_;
};

// The locale's set and the conversions to it: exact, for the screens' glyphs, which have
// substitutes of their own; as the locale spells what the set lacks, for the messages.
struct Outgoing {
  std::string charset;
  std::unique_ptr<Iconv> exact, spelt;
};

Outgoing& Out() {
  static Outgoing out;
  return out;
}

}  // namespace

const std::string& LocaleCharset() {
  return Out().charset;
}

void SetLocaleCharset(std::string charset) {
  Outgoing& out = Out();
  out.charset = std::move(charset);
  out.exact.reset();
  out.spelt.reset();
  if (out.charset.empty()) return;
  out.exact = std::make_unique<Iconv>(out.charset, "UTF-8");
  out.spelt = std::make_unique<Iconv>(out.charset + "//TRANSLIT", "UTF-8");
}

std::string LocaleFormOf(char32_t c) {
  std::string utf8;
  AppendUtf8(utf8, c);
  Iconv* to_locale = Out().exact.get();
  if (to_locale == nullptr || !to_locale->Works()) return utf8;
  std::string out;
  std::size_t at = 0;
  if (to_locale->Convert(utf8, at, out) != 0) return "";
  return out;
}

std::string ToLocaleText(std::string_view utf8) {
  Iconv* to_locale = Out().spelt.get();
  if (to_locale == nullptr || !to_locale->Works()) return std::string(utf8);
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    if (to_locale->Convert(utf8, at, out) == 0) break;
    // A character with no form at all, or bytes that are no UTF-8.
    out += '?';
    const Utf8Char c = DecodeUtf8At(utf8, at);
    at += c.length == 0 ? 1 : c.length;
  }
  return out;
}

std::string FileNameText(std::string_view name) {
  if (LocaleCharset().empty()) return std::string(name);
  Iconv from_locale("UTF-8", LocaleCharset());
  std::string out;
  std::size_t at = 0;
  if (!from_locale.Works() || from_locale.Convert(name, at, out) != 0) return std::string(name);
  return out;
}

struct LocaleInput::Converter {
  explicit Converter(const std::string& charset) : iconv("UTF-8", charset) {}
  Iconv iconv;
};

LocaleInput::LocaleInput() : LocaleInput(LocaleCharset()) {}

LocaleInput::LocaleInput(const std::string& charset) {
  if (charset.empty()) return;
  converter_ = std::make_unique<Converter>(charset);
  if (!converter_->iconv.Works()) converter_.reset();
}

LocaleInput::~LocaleInput() = default;

std::string LocaleInput::Decode(std::string_view bytes) {
  if (!converter_) return std::string(bytes);
  const std::string in = std::exchange(held_, "") + std::string(bytes);
  std::string out;
  for (std::size_t at = 0; at < in.size();) {
    const int error = converter_->iconv.Convert(in, at, out);
    if (error == EINVAL) {  // a character not yet whole
      held_ = in.substr(at);
      break;
    }
    if (error != 0) ++at;
  }
  return out;
}

}  // namespace pm
