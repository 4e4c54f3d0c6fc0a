#include "platform/grade_workbook.h"

#include "platform/messages.h"

#ifdef POSTMACHINE_XLSX

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

namespace pm {

namespace {

namespace fs = std::filesystem;

// Excel's limits: a sheet's name, in UTF-16 units, and a cell's text, in characters.
constexpr std::size_t kSheetNameUnits = 31;
constexpr std::size_t kCellCharacters = 32767;
// Columns wider than this would push the rest off the screen; a longer cell wraps in its own
// window when opened.
constexpr std::size_t kWidestColumn = 60;
// A grade book is a few hundred kilobytes; reading back more than this would be no grade
// book of ours.
constexpr std::uintmax_t kMaxWorkbookBytes = 512u << 20;

bool Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t Utf8Length(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !Continuation(c); }));
}

// The first `characters` characters of the text, never half of one.
std::string Utf8Prefix(std::string_view text, std::size_t characters) {
  std::size_t end = 0, counted = 0;
  while (end < text.size()) {
    if (!Continuation(text[end]) && counted++ == characters) break;
    ++end;
  }
  return std::string(text.substr(0, end));
}

bool SameNameInExcel(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A title as Excel takes a sheet's name: none of []:*?/\ or a control character, no
// apostrophe at either end, at most 31 UTF-16 units, not empty, not the reserved "History",
// and not the name of the sheet before it.
std::string SheetName(std::string_view title, const std::string& fallback,
                      const std::string& taken) {
  std::string name;
  std::size_t units = 0;
  for (std::size_t i = 0; i < title.size();) {
    std::size_t length = 1;
    while (i + length < title.size() && Continuation(title[i + length])) ++length;
    const std::size_t width = length == 4 ? 2 : 1;  // beyond the BMP: a surrogate pair
    if (units + width > kSheetNameUnits) break;
    const unsigned char c = static_cast<unsigned char>(title[i]);
    if (length == 1 && (c < 0x20 || c == 0x7F || std::strchr("[]:*?/\\", c) != nullptr))
      name += '_';
    else
      name.append(title.substr(i, length));
    units += width;
    i += length;
  }
  while (!name.empty() && name.front() == '\'') name.erase(0, 1);
  while (!name.empty() && name.back() == '\'') name.pop_back();
  if (name.empty() || SameNameInExcel(name, "History")) name = fallback;
  if (SameNameInExcel(name, taken)) name = Utf8Prefix(name, kSheetNameUnits - 4) + " (2)";
  return name;
}

std::string Reason(int error) {
  return std::strerror(error);
}

std::string NotRegular(mode_t mode) {
  std::string kind = _("not a file");
  if (S_ISDIR(mode)) kind = _("a folder");
  if (S_ISFIFO(mode)) kind = _("a FIFO");
  if (S_ISSOCK(mode)) kind = _("a socket");
  if (S_ISCHR(mode)) kind = _("a character device");
  if (S_ISBLK(mode)) kind = _("a block device");
  return Format(_("not a regular file (%s)"), kind.c_str());
}

// A symbolic link is written through to its target, so the link stays a link.
std::string TargetOf(const std::string& path) {
  std::error_code error;
  fs::path target = path;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, error)); ++hops) {
    const fs::path link = fs::read_symlink(target, error);
    if (error) break;
    target = link.is_absolute() ? link : target.parent_path() / link;
  }
  return target.string();
}

// What stands at the path may be replaced: nothing, a workbook (a zip archive, as a previous
// --xlsx left it), or an empty file (a name made ready with touch or mktemp). Anything else
// is the user's, and refused. "" when it may be replaced.
std::string Refusal(const std::string& target, bool& exists, mode_t& mode) {
  struct stat at {};
  exists = stat(target.c_str(), &at) == 0;
  if (!exists) return errno == ENOENT ? "" : Reason(errno);
  mode = at.st_mode;
  if (!S_ISREG(at.st_mode)) return NotRegular(at.st_mode);
  // Without blocking, should a FIFO take the file's place between the look and the open.
  const int fd = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  char start[4] = {};
  struct stat opened {};
  const bool regular = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
  const ssize_t got = regular ? pread(fd, start, sizeof start, 0) : -1;
  close(fd);
  if (!regular) return NotRegular(opened.st_mode);
  if (got == 0) return "";
  if (got == 4 && std::memcmp(start, "PK\x03\x04", 4) == 0) return "";
  return _("the file is there and is not a workbook; it is left as it is");
}

// libxlsxwriter tells its errors on stderr in English; ours are told once, translated.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

std::uint32_t Little(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// Whether an XML part ends with the end tag of its root element: a part cut short is not.
bool XmlWhole(std::string_view xml) {
  std::size_t at = 0;
  while ((at = xml.find('<', at)) != std::string_view::npos && at + 1 < xml.size() &&
         (xml[at + 1] == '?' || xml[at + 1] == '!'))
    ++at;
  if (at == std::string_view::npos) return false;
  const std::size_t name_end = xml.find_first_of(" \t\r\n/>", at + 1);
  if (name_end == std::string_view::npos) return false;
  const std::string_view root = xml.substr(at + 1, name_end - at - 1);
  while (!xml.empty() && std::strchr(" \t\r\n", xml.back()) != nullptr) xml.remove_suffix(1);
  const std::string end = "</" + std::string(root) + ">";
  if (xml.size() >= end.size() && xml.substr(xml.size() - end.size()) == end) return true;
  return xml.size() >= 2 && xml.substr(xml.size() - 2) == "/>" &&
         xml.find('>', at) == xml.size() - 1;
}

// Whether the archive is whole: every member there, its bytes matching its size and CRC,
// every XML part ending as it began. libxlsxwriter assembles the parts in temporary files
// and does not see a write to them fail, so a full disk can leave a well-formed archive of
// parts cut short; this is where that shows.
bool WorkbookWhole(int fd) {
  struct stat at {};
  if (fstat(fd, &at) != 0 || at.st_size < 22 ||
      static_cast<std::uintmax_t>(at.st_size) > kMaxWorkbookBytes)
    return false;
  std::string bytes(static_cast<std::size_t>(at.st_size), '\0');
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t got =
        pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  const std::size_t last = bytes.size() - 22;
  std::size_t end = bytes.rfind(std::string_view("PK\x05\x06", 4), last);
  if (end == std::string::npos || last - end > 0xFFFF) return false;
  const std::size_t count = Little(bytes, end + 10, 2);
  std::size_t entry = Little(bytes, end + 16, 4);
  if (count == 0 || entry + Little(bytes, end + 12, 4) > end) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (entry + 46 > end || bytes.compare(entry, 4, "PK\x01\x02") != 0) return false;
    const std::uint32_t method = Little(bytes, entry + 10, 2);
    const std::uint32_t crc = Little(bytes, entry + 16, 4);
    const std::size_t packed = Little(bytes, entry + 20, 4);
    const std::size_t size = Little(bytes, entry + 24, 4);
    const std::size_t name_size = Little(bytes, entry + 28, 2);
    const std::string name = bytes.substr(entry + 46, name_size);
    const std::size_t local = Little(bytes, entry + 42, 4);
    entry += 46 + name_size + Little(bytes, entry + 30, 2) + Little(bytes, entry + 32, 2);
    if (local + 30 > end || bytes.compare(local, 4, "PK\x03\x04") != 0) return false;
    const std::size_t data =
        local + 30 + Little(bytes, local + 26, 2) + Little(bytes, local + 28, 2);
    if (data + packed > end) return false;
    std::string member(size, '\0');
    if (method == 0) {
      if (packed != size) return false;
      member = bytes.substr(data, size);
    } else if (method == 8) {
      z_stream stream{};
      if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
      stream.next_in = reinterpret_cast<Bytef*>(bytes.data() + data);
      stream.avail_in = static_cast<uInt>(packed);
      stream.next_out = reinterpret_cast<Bytef*>(member.data());
      stream.avail_out = static_cast<uInt>(size);
      const int result = inflate(&stream, Z_FINISH);
      const bool whole = result == Z_STREAM_END && stream.total_out == size;
      inflateEnd(&stream);
      if (!whole) return false;
    } else {
      return false;
    }
    if (crc32(0, reinterpret_cast<const Bytef*>(member.data()), static_cast<uInt>(size)) != crc)
      return false;
    const bool xml = name.ends_with(".xml") || name.ends_with(".rels");
    if (xml && !XmlWhole(member)) return false;
  }
  return true;
}

// One table as a sheet; the first error libxlsxwriter gave, or LXW_NO_ERROR.
lxw_error FillSheet(lxw_workbook* workbook, const GradeTable& table, const std::string& name,
                    lxw_format* bold, lxw_format* fixed_font) {
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.c_str());
  if (sheet == nullptr) return LXW_ERROR_PARAMETER_VALIDATION;
  lxw_error first = LXW_NO_ERROR;
  auto keep = [&first](lxw_error error) {
    if (first == LXW_NO_ERROR) first = error;
  };
  std::vector<std::size_t> widths(table.header.size(), 0);
  auto fit = [&widths](std::size_t column, std::size_t length) {
    if (column >= widths.size()) widths.resize(column + 1, 0);
    widths[column] = std::max(widths[column], length);
  };
  if (table.rows.size() >= LXW_ROW_MAX) return LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
  for (std::size_t c = 0; c < table.header.size(); ++c) {
    const std::string text = Utf8Prefix(table.header[c], kCellCharacters);
    keep(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), text.c_str(), bold));
    fit(c, Utf8Length(text));
  }
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const lxw_row_t row = static_cast<lxw_row_t>(r + 1);
    for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
      const GradeCell& cell = table.rows[r][c];
      const lxw_col_t column = static_cast<lxw_col_t>(c);
      if (cell.kind == GradeCell::Kind::kNumber) {
        keep(worksheet_write_number(sheet, row, column, static_cast<double>(cell.number), nullptr));
        fit(c, std::to_string(cell.number).size());
      } else if (!cell.text.empty()) {
        // A string cell whatever it holds: "=2+3" stays those four characters, "0012" keeps
        // its zeros.
        const std::string text = Utf8Prefix(cell.text, kCellCharacters);
        const bool fixed = c < table.fixed_width.size() && table.fixed_width[c];
        keep(
            worksheet_write_string(sheet, row, column, text.c_str(), fixed ? fixed_font : nullptr));
        fit(c, Utf8Length(text));
      }
    }
  }
  for (std::size_t c = 0; c < widths.size(); ++c)
    keep(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                              static_cast<double>(std::min(widths[c] + 2, kWidestColumn)),
                              nullptr));
  worksheet_freeze_panes(sheet, 1, 0);
  return first;
}

// Why a write failed: what the system said when it said something that helps (a full disk,
// a quota), else libxlsxwriter's own word.
std::string WriteFailure(lxw_error error, int system_error) {
  switch (system_error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
    case EROFS:
    case EACCES:
    case EPERM:
    case ENOMEM: return Format(_("cannot be written: %s"), Reason(system_error).c_str());
    default: return Format(_("cannot be written: %s"), lxw_strerror(error));
  }
}

// The temporary file in the workbook's folder: removed unless it became the workbook.
class Temporary {
 public:
  explicit Temporary(std::string name) : name_(std::move(name)) {
    fd_ = mkstemp(name_.data());
    error_ = fd_ < 0 ? errno : 0;
  }
  ~Temporary() {
    if (fd_ >= 0) close(fd_);
    if (fd_ >= 0 && !kept_) unlink(name_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  int fd() const { return fd_; }
  int error() const { return error_; }
  const std::string& name() const { return name_; }
  void Keep() { kept_ = true; }

 private:
  std::string name_;
  int fd_ = -1;
  int error_ = 0;
  bool kept_ = false;
};

}  // namespace

bool GradeWorkbookAvailable() {
  return true;
}

std::string WriteGradeWorkbook(const GradeBook& book, const std::string& path) {
  if (path.empty()) return _("a file's name is empty");
  const std::string target = TargetOf(path);
  bool exists = false;
  mode_t old_mode = 0;
  const std::string refused = Refusal(target, exists, old_mode);
  if (!refused.empty()) return refused;

  std::string folder = fs::path(target).parent_path().string();
  if (folder.empty()) folder = ".";
  Temporary temporary(folder + "/.postmachine-XXXXXX");
  if (temporary.fd() < 0)
    return Format(_("cannot be created: %s"), Reason(temporary.error()).c_str());
  // A new workbook gets what the user's umask gives a new file; a replaced one keeps its own.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(temporary.fd(), exists ? old_mode & 07777 : 0666 & ~mask);

  lxw_error error = LXW_NO_ERROR;
  int system_error = 0;
  {
    const QuietStderr quiet;
    lxw_workbook_options options{};
    // Its parts' temporary files on the workbook's own disk, not in /tmp: a full /tmp would
    // cut them short without a word.
    options.tmpdir = folder.data();
    lxw_workbook* workbook = workbook_new_opt(temporary.name().c_str(), &options);
    if (workbook == nullptr) {
      system_error = errno != 0 ? errno : ENOMEM;
      return Format(_("cannot be created: %s"), Reason(system_error).c_str());
    }
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* fixed_font = workbook_add_format(workbook);
    format_set_font_name(fixed_font, "Courier New");
    const std::string grades = SheetName(book.grades.title, "Sheet1", "");
    const std::string checks = SheetName(book.checks.title, "Sheet2", grades);
    error = FillSheet(workbook, book.grades, grades, bold, fixed_font);
    const lxw_error second = FillSheet(workbook, book.checks, checks, bold, fixed_font);
    if (error == LXW_NO_ERROR) error = second;
    errno = 0;
    const lxw_error closed = workbook_close(workbook);
    system_error = errno;
    if (error == LXW_NO_ERROR) error = closed;
  }
  if (error != LXW_NO_ERROR) return WriteFailure(error, system_error);
  if (!WorkbookWhole(temporary.fd()))
    return Format(_("cannot be written: %s"), _("the workbook came out incomplete"));
  if (fsync(temporary.fd()) != 0 && errno != EINVAL)
    return Format(_("cannot be written: %s"), Reason(errno).c_str());

  // Where there was no file, none that another program made meanwhile is replaced.
  int renamed = -1;
  if (!exists) {
    renamed =
        renameat2(AT_FDCWD, temporary.name().c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (renamed != 0 && errno == EEXIST) return _("another program made the file meanwhile");
  }
  if (renamed != 0 && rename(temporary.name().c_str(), target.c_str()) != 0)
    return Format(_("cannot be written: %s"), Reason(errno).c_str());
  temporary.Keep();
  const int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    fsync(folder_fd);
    close(folder_fd);
  }
  return "";
}

}  // namespace pm

#else  // without libxlsxwriter

namespace pm {

bool GradeWorkbookAvailable() {
  return false;
}

std::string WriteGradeWorkbook(const GradeBook&, const std::string&) {
  return _("this postmachine was built without workbook support");
}

}  // namespace pm

#endif
