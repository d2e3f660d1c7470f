// The floor of a run: a program that makes the same system calls as koveta
// for the same channel list and does none of its work. It makes the same
// start-up checks and settings, opens the three files the same way
// (upper-cased full name, then a case-insensitive look in the directory, a
// create for a missing image), reads the list in 512-byte requests with the
// same look-ahead, and per channel line makes the 18 two-byte positioned
// writes at the same offsets and one write per print call with the same byte
// counts as the listing.
//
// The byte counts of the listing depend on the record values. They are found
// with a few integer operations on the fields, which is exact for the lists
// bench/run.sh generates: unsigned decimal kHz with at most two decimals, on
// the 6.25 kHz raster. Anything else still gives the same number of calls,
// only perhaps other write lengths. No buffering; the only allocation is the
// line itself, as in the converter.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr int receiveImage = 0;
constexpr int transmitImage = 1;
constexpr std::size_t bufferSize = 512;
constexpr std::size_t maxPath = 4096;

char pathBuffer[maxPath];
char foundBuffer[maxPath];
// Bytes for the writes; their content does not matter, only their counts.
const char blanks[] =
    "                                                                                "
    "                                                                                ";

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The current directory joined with the name, as the program builds it.
const char* fullName(const char* name) {
  if (::getcwd(pathBuffer, 256) == nullptr) return nullptr;
  std::size_t length = std::strlen(pathBuffer);
  if (length > 1) pathBuffer[length++] = '/';
  std::snprintf(pathBuffer + length, maxPath - length, "%s", name);
  return pathBuffer;
}

int openChecked(const char* path, int flags) {
  const int fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The entry of the directory whose name equals the wanted one ignoring ASCII
// case, the all-lower-case spelling first.
const char* findIgnoringCase(const char* full) {
  const char* slash = std::strrchr(full, '/');
  const std::size_t cut = static_cast<std::size_t>(slash - full);
  char directory[maxPath];
  std::snprintf(directory, sizeof directory, "%.*s", static_cast<int>(cut == 0 ? 1 : cut), full);
  struct stat status {};
  if (::stat(directory, &status) != 0) return nullptr;  // the missing-file check
  const char* wanted = slash + 1;
  char lower[256];
  std::size_t n = 0;
  for (; wanted[n] != '\0' && n + 1 < sizeof lower; ++n) lower[n] = lowerAscii(wanted[n]);
  lower[n] = '\0';
  DIR* stream = ::opendir(directory);
  if (stream == nullptr) return nullptr;
  bool found = false;
  while (const dirent* entry = ::readdir(stream)) {
    if (std::strlen(entry->d_name) != n) continue;
    bool same = true;
    for (std::size_t i = 0; i < n && same; ++i) same = lowerAscii(entry->d_name[i]) == lower[i];
    if (!same) continue;
    // The first match in byte order, unless the lower-case spelling exists.
    const bool isLower = std::strcmp(entry->d_name, lower) == 0;
    const int length = static_cast<int>(cut + 1);
    if (isLower || !found || std::strcmp(entry->d_name, foundBuffer + length) < 0) {
      std::snprintf(foundBuffer, maxPath, "%.*s%s", length, full, entry->d_name);
    }
    found = true;
    if (isLower) break;
  }
  ::closedir(stream);
  return found ? foundBuffer : nullptr;
}

int openExisting(const char* full, int flags) {
  const int fd = openChecked(full, flags);
  if (fd >= 0 || errno != ENOENT) return fd;
  const char* other = findIgnoringCase(full);
  return other == nullptr ? -1 : openChecked(other, flags);
}

int openImage(const char* name) {
  const char* full = fullName(name);
  if (full == nullptr) return -1;
  int fd = openExisting(full, O_RDWR);
  if (fd >= 0) return fd;
  const int created = ::open(full, O_CREAT | O_WRONLY | O_CLOEXEC | O_NOCTTY, 0666);
  if (created < 0) return -1;
  ::close(created);
  return openExisting(full, O_RDWR);
}

// The byte source of the channel list: 512-byte reads, one byte of look-ahead.
struct Input {
  int fd = -1;
  unsigned char buffer[bufferSize];
  std::size_t fill = 0;
  std::size_t index = 0;
  bool mayHaveData = true;

  int next() {
    if (!mayHaveData) return -1;
    if (index == fill) {
      const ssize_t count = ::read(fd, buffer, bufferSize);
      if (count <= 0) {
        mayHaveData = false;
        return -1;
      }
      fill = static_cast<std::size_t>(count);
      index = 0;
    }
    const unsigned char byte = buffer[index++];
    if (byte == 26) {
      --index;
      mayHaveData = false;
      return -1;
    }
    return byte;
  }
  void putBack() { --index; }
  bool atEnd() {
    if (!mayHaveData) return true;
    if (next() < 0) return true;
    putBack();
    return false;
  }
};

// A line gathered the way the converter gathers it: into the spare of two
// strings, which is then swapped with the current line, so both keep their
// storage from line to line and the heap grows (and asks the system for
// memory) the same way for long lines.
void readLine(Input& in, std::string& line) {
  line.clear();
  const auto add = [&](int c) {
    if (c != 0) line.push_back(static_cast<char>(c));
  };
  int b = in.next();
  while (b >= 0) {
    if (b == '\r') {
      const int after = in.next();
      if (after >= 0 && after != '\n') in.putBack();
      return;
    }
    if (b == '\n') {
      add(b);
      b = in.next();
      while (b == '\n') {
        add(b);
        b = in.next();
      }
      if (b < 0) return;
      if (b == '\r') {
        add(b);
        b = in.next();
        continue;
      }
    }
    add(b);
    b = in.next();
  }
}

// The field in hundredths of a kHz.
std::int64_t fieldHundredths(const std::string& line, std::size_t start) {
  std::int64_t value = 0;
  int decimals = -1;
  for (std::size_t i = start; i < start + 8 && i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ') continue;
    if (c == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (c < '0' || c > '9' || decimals >= 2) break;
    value = value * 10 + (c - '0');
    if (decimals >= 0) ++decimals;
  }
  for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d) value *= 10;
  return value;
}

std::int64_t floorDivide(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Columns of a number item: sign position, digits, trailing blank.
std::size_t itemLength(std::int64_t value) {
  std::size_t digits = 1;
  const auto bits = static_cast<std::uint64_t>(value);
  for (std::uint64_t m = value < 0 ? 0 - bits : bits; m >= 10; m /= 10) {
    ++digits;
  }
  return digits + 2;
}

// An item followed by blanks up to the next 14-column zone, from column 1 + used.
std::size_t zoned(std::size_t used, std::size_t item) {
  const std::size_t p = used + item;
  const std::size_t b = 14 - p % 14;
  return 80 - p >= b + 14 ? item + b : item + 2;  // + CR LF instead
}

void put(std::size_t count) { (void)!::write(1, blanks, count); }

void emitRecord(int image, std::uint32_t offset, std::int64_t g100) {
  const std::int64_t coarse = floorDivide(g100, 80000);
  const std::int64_t q = floorDivide(g100, 1250);
  const std::int64_t r = g100 - q * 1250;
  const std::int64_t nearest = q + ((2 * r > 1250 || (2 * r == 1250 && (q & 1) != 0)) ? 1 : 0);
  const std::int64_t fine = nearest - 64 * coarse;
  const std::int64_t c = coarse;
  const std::int64_t values[8] = {
      fine % 16, fine / 16, (c % 256) % 16, (c % 256) / 16, c / 256 % 65536, 12, 3, 0};
  static const unsigned char word[2] = {0, 0};
  for (std::uint32_t i = 0; i < 8; ++i) {
    (void)!::pwrite(image, word, 2, offset + i);
    put(itemLength(values[i]));
  }
  (void)!::pwrite(image, word, 2, offset + 9);
  put(2);
  const std::size_t fineItem = zoned(0, itemLength(fine));
  put(fineItem);
  put(zoned(fineItem, itemLength(coarse)));
  put(6);
}

// The summary item: the image offset as a Single with 7 significant digits.
std::size_t summaryLength(std::uint64_t offset) {
  if (offset < 10000000) return itemLength(static_cast<std::int64_t>(offset)) + 2;
  std::uint64_t m = offset;
  int exponent = 0;
  while (m >= 100000000) {
    m /= 10;
    ++exponent;
  }
  m = (m + 5) / 10;  // seven digits, rounded
  while (m % 10 == 0 && m > 0) m /= 10;
  std::size_t digits = itemLength(static_cast<std::int64_t>(m)) - 2;
  (void)exponent;
  return 1 + digits + (digits > 1 ? 1 : 0) + 4 + 1 + 2;
}

}  // namespace

int main() {
  // The check that standard input, output and error are open.
  for (int fd = 0; fd <= 2; ++fd) (void)fcntl(fd, F_GETFD);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
  (void)isatty(0);
  (void)isatty(1);

  int images[2];
  images[receiveImage] = openImage("KOVETARX.BIN");
  images[transmitImage] = openImage("KOVETATX.BIN");
  Input in;
  const char* list = fullName("KOVETA.CHN");
  in.fd = list == nullptr ? -1 : openExisting(list, O_RDONLY);
  if (images[0] < 0 || images[1] < 0 || in.fd < 0) {
    std::fprintf(stderr, "floor: cannot open the files\n");
    return 1;
  }

  put(2);
  std::uint32_t offset = 0;
  std::string line;   // the line last read, kept until the next one is taken
  std::string spare;  // the next line is read into this one
  while (!in.atEnd()) {
    readLine(in, spare);
    line.swap(spare);
    emitRecord(images[receiveImage], offset, fieldHundredths(line, 0) - 2160000);
    emitRecord(images[transmitImage], offset, fieldHundredths(line, 10));
    offset += 8;
  }
  ::close(images[0]);
  ::close(images[1]);
  ::close(in.fd);
  put(summaryLength(offset));
  return 0;
}
