// The floor of a run: a program that makes the same system calls as koveta
// for the same channel list, call by call, and does as little else as it can.
// It makes the same start-up checks and settings, opens the three files the
// same way (upper-cased full name, then a case-insensitive look in the
// directory, a create for a missing image), reads the list in 512-byte
// blocks with the same look-ahead, finds each line end with one memchr per
// block, and per channel line makes the 18 two-byte positioned writes at the
// same offsets and one write per print call with the same byte counts, all
// from fixed bytes. The test tests/bench/floor_calls.sh holds the two
// programs' calls together.
//
// What it computes per line is what the write lengths need: the two fields'
// values in half kHz and from them the coarse and fine counts, with the
// converter's own integer shortcut for whole and half kHz. That is exact for
// the lists bench/run.sh generates (kHz on the 12.5 kHz raster); other lists
// still give the same number of calls, only perhaps other write lengths.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// The channel list in 512-byte reads. A line ends at a CR, which a LF right
// after it joins; the lists bench/run.sh makes hold no other control byte.
struct Input {
  int fd = -1;
  unsigned char buffer[bufferSize];
  std::size_t fill = 0;
  std::size_t index = 0;
  bool mayHaveData = true;

  bool refill() {
    const ssize_t count = ::read(fd, buffer, bufferSize);
    if (count <= 0) return mayHaveData = false;
    fill = static_cast<std::size_t>(count);
    index = 0;
    return true;
  }
  // The converter's look-ahead before each line.
  bool more() { return mayHaveData && (index < fill || refill()); }
};

// The first 18 characters of a line (the two fields), held where they are
// when the line starts and ends in one block, else copied as they pass.
struct LineHead {
  static constexpr std::size_t width = 18;
  const unsigned char* bytes = nullptr;
  std::size_t length = 0;
  unsigned char held[width];
};

// Takes the next line: one memchr per block it touches, and the byte after
// the CR for a LF, as the converter looks at it (a read when the CR ends the
// block).
void readLine(Input& in, LineHead& head) {
  head.length = 0;
  while (true) {
    const unsigned char* const from = in.buffer + in.index;
    const std::size_t available = in.fill - in.index;
    const auto* const cr = static_cast<const unsigned char*>(std::memchr(from, '\r', available));
    const std::size_t run = cr != nullptr ? static_cast<std::size_t>(cr - from) : available;
    if (cr != nullptr && head.length == 0) {
      head.bytes = from;
      head.length = run < LineHead::width ? run : LineHead::width;
    } else if (head.length < LineHead::width) {
      const std::size_t part = std::min(run, LineHead::width - head.length);
      std::memcpy(head.held + head.length, from, part);
      head.length += part;
      head.bytes = head.held;
    }
    if (cr == nullptr) {
      in.index = in.fill;
      if (!in.refill()) return;
      continue;
    }
    in.index += run + 1;
    if (in.index == in.fill) {
      // The look-ahead refills the block the head may stand in.
      if (head.bytes != head.held) {
        std::memcpy(head.held, head.bytes, head.length);
        head.bytes = head.held;
      }
      if (!in.refill()) return;
    }
    if (in.buffer[in.index] == '\n') ++in.index;
    return;
  }
}

// Twice the kHz of a field of blanks, digits and an optional ".0" or ".5"
// (the fields bench/run.sh writes).
std::int32_t halfKilohertz(const unsigned char* field, std::size_t length) {
  std::int32_t whole = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned digit = field[i] - unsigned{'0'};
    if (digit < 10) {
      whole = whole * 10 + static_cast<std::int32_t>(digit);
    } else if (field[i] == '.') {
      return 2 * whole + (i + 1 < length && field[i + 1] == '5' ? 1 : 0);
    }
  }
  return 2 * whole;
}

// Columns of a number item: sign position, digits, trailing blank.
std::size_t itemLength(std::int64_t value) {
  std::uint64_t m =
      value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  if (m < 10) return 3;
  std::size_t length = 3;
  for (; m >= 10; m /= 10) ++length;
  return length;
}

void put(std::size_t count) { (void)!::write(1, blanks, count); }

// One record: the counts of twice the frequency in kHz, in integers as the
// converter takes whole and half kHz, and from them the lengths of the five
// count-dependent values; the other writes have fixed lengths here (the
// count items end in their zones, 14 columns each).
void emitRecord(int image, std::uint32_t offset, std::int32_t twiceG) {
  std::int32_t c = twiceG / 1600;
  if (twiceG % 1600 < 0) --c;
  const std::int32_t fine = (2 * (twiceG - c * 1600) + 25) / 50;
  const auto low16 = [](std::int32_t v) { return static_cast<std::int16_t>(v); };
  static const unsigned char word[2] = {0, 0};
  (void)!::pwrite(image, word, 2, offset);
  put(itemLength(fine % 16));
  (void)!::pwrite(image, word, 2, offset + 1);
  put(itemLength(fine / 16));
  (void)!::pwrite(image, word, 2, offset + 2);
  put(itemLength(low16((c % 256) % 16)));
  (void)!::pwrite(image, word, 2, offset + 3);
  put(itemLength(low16((c % 256) / 16)));
  (void)!::pwrite(image, word, 2, offset + 4);
  put(itemLength(low16(c / 256)));
  (void)!::pwrite(image, word, 2, offset + 5);
  put(4);  // " 12 "
  (void)!::pwrite(image, word, 2, offset + 6);
  put(3);  // " 3 "
  (void)!::pwrite(image, word, 2, offset + 7);
  put(3);  // " 0 "
  (void)!::pwrite(image, word, 2, offset + 9);
  put(2);   // the end of the values line
  put(14);  // the fine count in its zone
  put(14);  // the coarse count in its zone
  put(6);   // " 60 " and the line end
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
  // The converter's C++ run time sets up the heap before main (its pool for
  // exceptions); the floor's first allocation does it here, so that the
  // calls from the first check on find the heap ready in both.
  void* volatile first = std::malloc(1);  // volatile: not optimised away
  std::free(first);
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
  LineHead head;
  while (in.more()) {
    readLine(in, head);
    const std::size_t rest = head.length > 10 ? head.length - 10 : 0;
    emitRecord(images[receiveImage], offset,
               halfKilohertz(head.bytes, head.length < 8 ? head.length : 8) - 43200);
    emitRecord(images[transmitImage], offset, halfKilohertz(head.bytes + 10, rest));
    offset += 8;
  }
  ::close(images[0]);
  ::close(images[1]);
  ::close(in.fd);
  put(summaryLength(offset));
  return 0;
}
