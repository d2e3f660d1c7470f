/*
 * Keeps the fed bytes in a buffer and matches them against the lines the reader returns, so that
 * dropped NUL bytes and line ends can be placed. feed appends at the back and line consumes from
 * at_, leaving in ended_ and lastLength_ what lineAfter and columnAfter answer from. A line's
 * bytes and its line end must be fed before line is called for it, or the walk stops or takes the
 * line as unended.
 */
#include "check/byte_walk.h"

namespace koveta::check {

namespace {

constexpr std::uint8_t nul = 0;
constexpr std::uint8_t lineFeed = 10;
constexpr std::uint8_t carriageReturn = 13;
constexpr std::uint8_t endOfDataMark = 26;  // Ctrl-Z
// Walked bytes are let go once this many have gathered.
constexpr std::size_t compactAfter = 65536;

}  // namespace

void ByteWalk::feed(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    if (!endMark_) {
      // total_ goes up at the end of the loop, so here it is still this byte's own offset, counted
      // from 0.
      if (byte == endOfDataMark) endMark_ = total_;
      if (byte == carriageReturn) carriageReturn_ = true;
    }
    if (walking_) {
      if (byte != nul) {
        pending_.push_back(byte);
      } else if (!pending_.empty() && pending_.back() == nul && !nuls_.empty() &&
                 nuls_.back().offset + nuls_.back().count == total_) {
        // A run grows even across two calls of feed. Once the walk has taken its entry from nuls_,
        // further NULs start a new one.
        ++nuls_.back().count;
      } else {
        pending_.push_back(nul);
        nuls_.push_back({total_, 1});
      }
    }
    ++total_;
  }
}

void ByteWalk::stopWalking() {
  walking_ = false;
  pending_ = {};
  nuls_ = {};
  at_ = 0;
}

ByteWalk::Dropped ByteWalk::line(std::string_view text) {
  Dropped dropped;
  std::size_t column = 1;
  for (const char c : text) {
    skipNuls(column, dropped);
    if (at_ >= pending_.size() || pending_[at_] != static_cast<std::uint8_t>(c)) {
      stopWalking();  // the reader's lines are the file's bytes: never here
      return dropped;
    }
    ++at_;
    ++column;
  }
  skipNuls(column, dropped);
  // A CR ends the line, with a LF right behind it.
  ended_ = at_ < pending_.size() && pending_[at_] == carriageReturn;
  if (ended_) {
    ++at_;
    if (at_ < pending_.size() && pending_[at_] == lineFeed) ++at_;
  }
  lastLength_ = text.size();
  compact();
  return dropped;
}

std::size_t ByteWalk::lineAfter(std::size_t lines) const {
  return ended_ || lines == 0 ? lines + 1 : lines;
}

std::size_t ByteWalk::columnAfter(std::size_t lines) const {
  return ended_ || lines == 0 ? 1 : lastLength_ + 1;
}

void ByteWalk::skipNuls(std::size_t column, Dropped& dropped) {
  while (at_ < pending_.size() && pending_[at_] == nul && !nuls_.empty()) {
    const NulRun run = nuls_.front();
    nuls_.pop_front();
    ++at_;
    if (dropped.count == 0) {
      dropped.column = column;
      dropped.offset = static_cast<std::size_t>(run.offset);
    }
    dropped.count += run.count;
  }
}

// Erasing at the front moves the unread bytes down, so it is done in large batches and not after
// each line.
void ByteWalk::compact() {
  if (at_ < compactAfter) return;
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at_));
  at_ = 0;
}

}  // namespace koveta::check
