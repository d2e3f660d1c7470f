#include "check/byte_walk.h"

namespace koveta::check {

namespace {

constexpr std::uint8_t nul = 0;
constexpr std::uint8_t lineFeed = 10;
constexpr std::uint8_t carriageReturn = 13;

}  // namespace

std::vector<ByteWalk::Dropped> ByteWalk::line(std::string_view text) {
  std::vector<Dropped> dropped;
  std::size_t column = 1;
  for (const char c : text) {
    skipNuls(column, dropped);
    if (at_ >= bytes_.size() || bytes_[at_] != static_cast<std::uint8_t>(c)) {
      at_ = bytes_.size();  // the reader's lines are the file's bytes: never here
      return dropped;
    }
    ++at_;
    ++column;
  }
  skipNuls(column, dropped);
  // A CR ends the line, with a LF right behind it.
  ended_ = at_ < bytes_.size() && bytes_[at_] == carriageReturn;
  if (ended_) {
    ++at_;
    if (at_ < bytes_.size() && bytes_[at_] == lineFeed) ++at_;
  }
  lastLength_ = text.size();
  return dropped;
}

std::size_t ByteWalk::lineAfter(std::size_t lines) const {
  return ended_ || lines == 0 ? lines + 1 : lines;
}

std::size_t ByteWalk::columnAfter(std::size_t lines) const {
  return ended_ || lines == 0 ? 1 : lastLength_ + 1;
}

void ByteWalk::skipNuls(std::size_t column, std::vector<Dropped>& dropped) {
  while (at_ < bytes_.size() && bytes_[at_] == nul) dropped.push_back({column, at_++});
}

}  // namespace koveta::check
