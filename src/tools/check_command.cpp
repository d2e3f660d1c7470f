/*
 * Checks a channel list and foretells what a conversion run started beside it would meet. runCheck
 * builds a Check for a single call of run, which reads the list twice, first for findings about
 * its content and then to convert it. Each of the two images is then examined: whether its open or
 * first write would stop the run, whether an older tail would remain and, on request, whether its
 * bytes match the conversion. What is gathered on the way is printed only by report, and the same
 * count of warnings decides the exit status. A list that cannot be read, or an image that is
 * needed and cannot be read, ends the run early with exitTrouble and no report.
 */
#include "tools/check_command.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "check/check_json.h"
#include "check/image_compare.h"
#include "check/image_open.h"
#include "check/list_check.h"
#include "check/memory_conversion.h"
#include "conversion/conversion_run.h"
#include "failure/message_table.h"
#include "failure/run_error_capture.h"
#include "files/file_name.h"
#include "tools/tool_files.h"

namespace koveta::tools {

namespace {

using platform::FileFacts;
using platform::FileKind;

constexpr const char* toolName = "koveta-check";
// The messages in imageFile spell out 129 as text, so a change here has to reach them too.
constexpr std::size_t maxFullNameLength = 129;

// Returns the length of the directory part with its separator: 8 for C:\WORK\LIST.TXT, 2 for
// C:LIST.TXT, where the drive prefix alone counts as a directory, and 0 for LIST.TXT. imageFile
// asks only whether it is 0.
std::size_t directoryEnd(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  if (cut != std::string::npos) return cut + 1;
  return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

class Check {
 public:
  Check(platform::Platform& platform, platform::FileProbe& probe, ToolStreams& streams,
        const CheckOptions& options)
      : platform_(platform), probe_(probe), streams_(streams), options_(options) {}

  int run() {
    std::string error;
    const std::optional<FileChoice> list =
        options_.list ? givenFile(*options_.list)
                      : converterFile(platform_, conversion::channelListName, error);
    // Only converterFile can come back empty, so the message can name the fixed list name although
    // a list given by option may be called something else.
    if (!list) return fail(std::string(conversion::channelListName) + ": " + error);

    FileFacts listFacts;
    // Filled inside the lambda. readList returns true only after it has called the lambda, so the
    // uses below find a value.
    std::optional<check::ListCheck> checked;
    if (!readList(*list, listFacts, [&](platform::FileHandle handle) {
          checked = check::checkList(platform_, handle, list->shown, options_.settings);
        })) {
      return exitTrouble;
    }
    findings_ = std::move(checked->findings);
    omitted_ = checked->omitted;
    lines_ = checked->lines;
    listShown_ = list->shown;
    check::StreamedRun converted;
    // The check has already read from the first handle, so the conversion gets the list through an
    // open of its own. This also refills listFacts, which checkSameFiles later compares with the
    // images.
    if (!readList(*list, listFacts, [&](platform::FileHandle handle) {
          converted = check::convertStreamed(platform_, handle, options_.images);
        })) {
      return exitTrouble;
    }

    // Each Side refers to an image vector inside converted, which must therefore stay in place
    // while sides is in use. Receive is index 0 and transmit index 1; imageFacts and the names in
    // checkSameFiles follow the same order.
    const std::array<Side, 2> sides{
        Side{check::Side::receive, conversion::receiveImageName, converted.receiveImage,
             converted.lengths[0], converted.writes[0]},
        Side{check::Side::transmit, conversion::transmitImageName, converted.transmitImage,
             converted.lengths[1], converted.writes[1]}};
    std::array<std::optional<FileFacts>, 2> imageFacts;
    for (std::size_t i = 0; i < sides.size(); ++i) {
      // Leaving here skips report, so the findings gathered so far are not printed; the message
      // that fail has already sent is what the user sees.
      if (!checkImage(*list, sides[i], checked->lines, imageFacts[i])) return exitTrouble;
    }
    checkSameFiles(listFacts, imageFacts);
    checkChip(converted.lengths[0]);
    report();
    return warnings() == 0 ? exitClean : exitFindings;
  }

 private:
  // Inside the class this struct hides check::Side, which is why that type is written with its
  // namespace.
  struct Side {
    check::Side side;
    const char* fixedName;
    const std::vector<std::uint8_t>& converted;
    std::size_t written;  // the length a run gives a new image
    std::size_t writes;   // the run's write requests to the image
  };

  // Returns exitTrouble so that run can send a message and leave in one statement; callers that
  // answer with a bool or an optional ignore the value.
  int fail(const std::string& message) {
    streams_.err(std::string(toolName) + ": " + message + "\n");
    return exitTrouble;
  }

  // Opens the list, which must be a regular file, hands it to use and
  // closes it; false after a message when it cannot be read.
  template <class Use>
  bool readList(const FileChoice& list, FileFacts& facts, Use use) {
    const platform::Outcome<platform::FileHandle> opened = probe_.openRegular(list.path, facts);
    if (!opened.ok()) {
      fail(list.shown + ": " + refusal(opened.failure, facts, "a channel list"));
      return false;
    }
    use(opened.value);
    platform_.close(opened.value);
    return true;
  }

  static std::string refusal(platform::Failure failure, const FileFacts& facts,
                             const std::string& what) {
    if (failure == platform::Failure::isDirectory) {
      return "is a directory, not " + what + " (only a regular file is read)";
    }
    // The failure other says nothing by itself, so the kind found in facts explains the refusal
    // when it is not regular. Remaining failures get their general text.
    if (failure == platform::Failure::other && facts.kind != FileKind::regular) {
      return std::string("is ") + platform::kindText(facts.kind) + ", not " + what +
             " (only a regular file is read)";
    }
    return failureText(failure);
  }

  // Line and column are 0 because the finding concerns the file as a whole. Its error severity is
  // counted by warnings(), so one such finding is enough to make the exit status exitFindings.
  void addError(const std::string& file, std::string message) {
    findings_.push_back(
        check::makeFinding(file, 0, 0, std::move(message), check::Severity::error, "run-stops"));
  }

  // The image's name as the converter forms it, with its length checked:
  // beside a list given with a directory part, the full name of a run
  // started in that directory.
  std::optional<FileChoice> imageFile(const FileChoice& list, const Side& side) {
    // The name error::badFileName below is not disturbed by this string, because lookup before ::
    // ignores variables.
    std::string error;
    // A list without a directory part lies in the current directory, so the converter's own name
    // rules can be run for the image as they are. captureRunError hands their stop back as a
    // value, which becomes a finding here.
    if (directoryEnd(list.shown) == 0) {
      std::string fullName;
      if (const std::optional<RunError> stop = failure::captureRunError(
              [&] { fullName = files::resolveFileName(platform_, side.fixedName, CallSite{0}); })) {
        addError(upperName(side), "error " + std::to_string(stop->number()) + " \"" +
                                      std::string(failure::runErrorMessage(stop->number())) +
                                      "\": the image's full name cannot be formed (" +
                                      (stop->number() == error::badFileName
                                           ? "more than 129 characters"
                                           : "the current directory cannot be found") +
                                      "); the conversion stops at its open");
        return std::nullopt;
      }
      return converterFile(platform_, side.fixedName, error);
    }
    std::optional<FileChoice> file = converterFileBeside(platform_, list, side.fixedName, error);
    if (!file) return file;
    const platform::Outcome<std::string> directory = probe_.directoryOf(list.path);
    if (directory.ok()) {
      // Only the length of the full name is worked out: drive, root separator, directory, a
      // separator unless the directory is empty, and the name. Drive C, directory WORK and a
      // 12-character name give 2 + 1 + 4 + 1 + 12 = 20; in the root it is 15. If directoryOf
      // fails, the length goes unchecked.
      const std::size_t length = (platform_.currentDrive() ? 2 : 0) + 1 + directory.value.size() +
                                 (directory.value.empty() ? 0 : 1) + upperName(side).size();
      if (length > maxFullNameLength) {
        addError(file->shown,
                 "error 64 \"Bad file name\": a run in the list's directory gives the image a "
                 "full name of " +
                     std::to_string(length) +
                     " characters, more than 129; the conversion stops at its open");
        return std::nullopt;
      }
    }
    return file;
  }

  static std::string upperName(const Side& side) {
    std::string name = side.fixedName;
    // Changes a to z only, whatever the locale; other bytes stay as they are.
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return name;
  }

  // The image beside the list: what the converter's open and first write
  // meet there, an older tail a run leaves, and with --images the
  // comparison with the conversion. False when --images needs an image
  // that cannot be read.
  bool checkImage(const FileChoice& list, const Side& side, std::size_t lines,
                  std::optional<FileFacts>& facts) {
    const std::optional<FileChoice> file = imageFile(list, side);
    if (!file) {
      // An image whose name cannot be formed fails the tool only with --images, which needs its
      // bytes; otherwise the check goes on to the next image.
      if (!options_.images) return true;
      fail(upperName(side) + ": the image's name cannot be formed");
      return false;
    }
    const check::ImageOpen open = check::predictImageOpen(probe_, file->path);
    // At most one of the two stops is reported: an open that stops never gets as far as a write,
    // and a run that makes no write request cannot stop at its first one.
    if (open.stop) {
      addError(file->shown, check::imageStopText(open, *open.stop));
    } else if (const std::optional<std::uint8_t> stop = check::predictFirstWrite(open);
               stop && side.writes > 0) {
      addError(file->shown, check::imageStopText(open, *stop));
    }
    // Stays empty for an image that is missing or whose open would stop, and checkSameFiles then
    // leaves that image out.
    if (!open.stop && !open.missing) facts = open.facts;

    const std::optional<std::string>& given =
        side.side == check::Side::receive ? options_.receiveFile : options_.transmitFile;
    // A read-back takes the place of the image only in the comparison; the predictions above still
    // concern the image beside the list.
    const bool readBack = options_.images && given.has_value();
    if (!readBack && !open.missing && open.facts.kind == FileKind::regular) {
      // A read-back compared instead says for itself what follows the run's bytes.
      if (auto longer = check::longerThanRun(file->shown, static_cast<std::size_t>(open.facts.size),
                                             side.written)) {
        // With --images, compareWith reports the longer tail itself, so adding it here too would
        // list it twice.
        if (!options_.images) findings_.push_back(std::move(*longer));
      }
    }
    if (!options_.images) return true;

    // The file compared: the read-back given, or the image beside the list.
    const FileChoice compared = readBack ? givenFile(*given) : *file;
    // This text reaches the message only when the image is missing and no read-back was given; a
    // failed read or an unsuitable kind replaces it.
    std::string error = "file not found";
    std::optional<std::vector<std::uint8_t>> existing;
    if (readBack || (!open.missing && open.facts.kind == FileKind::regular)) {
      existing = readImage(compared, error);
    } else if (!open.missing) {
      error = std::string("is ") + platform::kindText(open.facts.kind) + ", not an image";
    }
    if (!existing) {
      fail(compared.shown + ": " + error);
      return false;
    }
    compareWith(compared, side, *existing, list, lines);
    return true;
  }

  // A chip's size, or a power of two at least as large as the run's bytes:
  // the length of a read-back padded with FF.
  bool paddedLength(std::size_t length, std::size_t written) const {
    // With no chip size set and 2403 bytes written, a length of 4096 passes (4096 & 4095 is 0),
    // 2048 is too short and 3000 is no power of two. The test for length > 0 is needed because 0
    // would pass the bit test. A length equal to the chip's size is accepted without a look at
    // written.
    if (options_.chipSize && length == *options_.chipSize) return true;
    return length >= written && length > 0 && (length & (length - 1)) == 0;
  }

  void compareWith(const FileChoice& compared, const Side& side,
                   const std::vector<std::uint8_t>& existing, const FileChoice& list,
                   std::size_t lines) {
    const check::ImageComparison comparison = check::compareImage(
        {compared.shown, side.side, existing, side.converted}, list.shown, lines);
    using Result = check::ImageComparison::Result;
    std::string result;
    // Goes into the JSON without quotes, so it reads as null unless a verified padding puts a
    // number in its place.
    std::string padded = "null";
    const std::size_t written = side.converted.size();
    switch (comparison.result) {
      case Result::identical:
        notes_.push_back(compared.shown + ": identical to what the list converts to\n");
        result = "identical";
        break;
      case Result::identicalPrefix: {
        // Relies on identicalPrefix meaning that existing holds at least written bytes; otherwise
        // tail would start beyond its end.
        const auto tail = existing.begin() + static_cast<std::ptrdiff_t>(written);
        const auto notPadding =
            std::find_if(tail, existing.end(), [](std::uint8_t byte) { return byte != 0xFF; });
        // Both conditions count: 2403 matching bytes followed by FF up to 4096 are verified, with
        // paddedTo 4096, while the same bytes followed by FF up to 3000 are only an identical
        // prefix.
        if (notPadding == existing.end() && paddedLength(existing.size(), written)) {
          notes_.push_back(compared.shown + ": verified: " + std::to_string(written) +
                           " bytes as the list converts, then FF to " +
                           std::to_string(existing.size()) + "\n");
          result = "verified";
          padded = std::to_string(existing.size());
          break;
        }
        result = "identical-prefix";
        // Here notPadding points at a real byte: had the whole tail been FF, this length would
        // have taken the verified branch. That keeps existing[at] in range.
        if (paddedLength(existing.size(), written)) {
          // A read-back of the chip whose padding is not all FF.
          const auto at = static_cast<std::size_t>(notPadding - existing.begin());
          findings_.push_back(check::makeFinding(
              compared.shown, 0, 0,
              "byte " + std::to_string(at) + " holds " + hexByte(existing[at]) + " where the " +
                  std::to_string(existing.size()) + "-byte read-back should have FF after the " +
                  std::to_string(written) + " bytes the list converts to",
              check::Severity::warning, "image-differs"));
        } else if (auto longer = check::longerThanRun(compared.shown, existing.size(), written)) {
          findings_.push_back(std::move(*longer));
        }
        notes_.push_back(compared.shown + ": the " + std::to_string(written) +
                         " bytes a run writes are identical to what the list converts to\n");
        break;
      }
      case Result::differs:
        findings_.push_back(*comparison.finding);
        result = "differs";
        break;
    }
    // Each entry is a complete JSON object, so reportJson only has to join them. The file name
    // goes through jsonString because it can hold characters that need escaping, such as the
    // backslash.
    images_.push_back("{\"file\": " + check::jsonString(compared.shown) + ", \"side\": \"" +
                      check::sideName(side.side) + "\", \"result\": \"" + result +
                      "\", \"bytes\": " + std::to_string(written) + ", \"paddedTo\": " + padded +
                      "}");
  }

  static std::string hexByte(std::uint8_t byte) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    // High digit first, so 63 becomes 3F. The braces select the constructor that takes a list of
    // characters and give a string of exactly two.
    return {digits[byte >> 4], digits[byte & 0x0F]};
  }

  // The list's images against the chip's size.
  void checkChip(std::size_t written) {
    if (!options_.chipSize) return;
    const std::size_t size = *options_.chipSize;
    if (written <= size) return;
    // An image takes 3 bytes plus 8 for each channel, and the division drops a channel that would
    // fit only in part. A 2048-byte chip holds (2048 - 3) / 8 = 255 channels; a list of 300 needs
    // 2403 bytes, so the finding is placed at 256, the first channel without room. The test for 3
    // keeps the unsigned subtraction from wrapping.
    const std::size_t fits = size >= 3 ? (size - 3) / 8 : 0;
    const std::size_t channels = (written - 3) / 8;
    findings_.push_back(check::makeFinding(
        listShown_, fits + 1, 1,
        "the list's " + std::to_string(channels) + " channels need " + std::to_string(written) +
            " bytes per image; " + options_.chipName + " holds " + std::to_string(size) +
            " bytes, that is " + std::to_string(fits) +
            " channels: this channel and the ones "
            "after it do not fit",
        check::Severity::warning, "chip-too-small"));
  }

  // Reads until a read yields 0 bytes; a short count just leads to another pass. The handle is
  // closed on both ways out of the loop, and a failed read drops the bytes gathered so far, so a
  // partial image is never compared.
  std::optional<std::vector<std::uint8_t>> readImage(const FileChoice& file, std::string& error) {
    FileFacts facts;
    const platform::Outcome<platform::FileHandle> opened = probe_.openRegular(file.path, facts);
    if (!opened.ok()) {
      error = refusal(opened.failure, facts, "an image");
      return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 65536> buffer{};
    for (;;) {
      const platform::Outcome<std::size_t> got = platform_.read(opened.value, buffer);
      if (!got.ok()) {
        error = failureText(got.failure);
        platform_.close(opened.value);
        return std::nullopt;
      }
      if (got.value == 0) break;
      bytes.insert(bytes.end(), buffer.begin(),
                   buffer.begin() + static_cast<std::ptrdiff_t>(got.value));
    }
    platform_.close(opened.value);
    return bytes;
  }

  // An image that is the list itself, or both images one file.
  void checkSameFiles(const FileFacts& list,
                      const std::array<std::optional<FileFacts>, 2>& images) {
    const std::array<const char*, 2> names{"KOVETARX.BIN", "KOVETATX.BIN"};
    for (std::size_t i = 0; i < images.size(); ++i) {
      if (images[i] && platform::sameFile(*images[i], list)) {
        findings_.push_back(
            check::makeFinding(names[i], 0, 0,
                               "the image is the channel list itself (one file under two names): "
                               "the run writes the image over the list while it reads it, and what "
                               "it converts then cannot be foreseen; make them separate files",
                               check::Severity::warning, "same-file"));
      }
    }
    if (images[0] && images[1] && platform::sameFile(*images[0], *images[1])) {
      findings_.push_back(
          check::makeFinding(names[1], 0, 0,
                             "KOVETARX.BIN and KOVETATX.BIN are one file: the transmit image is "
                             "written over the receive image, which is lost; make them separate "
                             "files",
                             check::Severity::warning, "same-file"));
    }
  }

  // The sum starts from omitted_, so findings the list check did not keep still count. Errors
  // count as well as warnings, notes do not. Both run and report use this number, which keeps the
  // printed count and the exit status in step.
  std::size_t warnings() const {
    std::size_t count = omitted_;
    for (const check::Finding& finding : findings_) {
      if (finding.severity != check::Severity::note) ++count;
    }
    return count;
  }

  void report() {
    check::sortFindings(findings_);
    const std::size_t count = warnings();
    if (options_.json) {
      reportJson(count == 0 ? exitClean : exitFindings);
      return;
    }
    if (options_.quiet) {
      streams_.out(std::to_string(count) + "\n");
      return;
    }
    std::string text;
    for (const check::Finding& finding : findings_) text += check::findingText(finding);
    for (const std::string& note : notes_) text += note;
    text += count == 0 ? std::string("no warnings")
                       : std::to_string(count) + (count == 1 ? " warning" : " warnings");
    // The count includes the omitted findings, so they are taken off for the number shown: 12
    // counted findings in hand and 5 omitted print as 17 warnings, 12 shown.
    if (omitted_ > 0) {
      text += " (" + std::to_string(count - omitted_) + " shown; the list check keeps the first " +
              std::to_string(check::keptFindings) + ")";
    }
    streams_.out(text + "\n");
  }

  void reportJson(int status) {
    std::string text = "{\"list\": " + check::jsonString(listShown_) +
                       ", \"channels\": " + std::to_string(lines_) +
                       ", \"status\": " + std::to_string(status) +
                       ", \"omitted\": " + std::to_string(omitted_) + ",\n\"findings\": [";
    // The separator goes before each element rather than after it, so no trailing comma arises,
    // and an empty list closes as [].
    for (std::size_t i = 0; i < findings_.size(); ++i) {
      text += (i == 0 ? "\n  " : ",\n  ") + check::findingJson(findings_[i], listShown_);
    }
    text += findings_.empty() ? "]" : "\n]";
    if (options_.images) {
      text += ",\n\"images\": [";
      for (std::size_t i = 0; i < images_.size(); ++i) {
        text += (i == 0 ? "\n  " : ",\n  ") + images_[i];
      }
      text += images_.empty() ? "]" : "\n]";
    }
    streams_.out(text + "}\n");
  }

  // The four references are not owned, so the objects behind them must outlive the Check. In
  // runCheck they do, as the Check is a temporary used within that one call.
  platform::Platform& platform_;
  platform::FileProbe& probe_;
  ToolStreams& streams_;
  const CheckOptions& options_;
  std::vector<check::Finding> findings_;
  std::size_t omitted_ = 0;
  std::size_t lines_ = 0;
  std::string listShown_;
  std::vector<std::string> notes_;
  std::vector<std::string> images_;  // their JSON objects
};

}  // namespace

bool addBand(check::CheckSettings& settings, const std::string& value) {
  // Once this value has set bandsOff, later ranges are still checked for their form but add
  // nothing, and ham adds nothing either. Only setBands clears the flag again.
  if (value == "any") {
    settings.bands.clear();
    settings.bandsOff = true;
    return true;
  }
  if (value == "ham") {
    if (!settings.bandsOff) {
      settings.bands.insert(settings.bands.end(), check::amateurBands.begin(),
                            check::amateurBands.end());
    }
    return true;
  }
  const std::size_t dash = value.find('-');
  const auto number = [](const std::string& text) -> std::optional<std::int64_t> {
    // Digits alone are accepted, with no sign or blank, and the limit of nine keeps the sum below
    // a billion, far from overflow.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    std::int64_t n = 0;
    for (const char c : text) n = n * 10 + (c - '0');
    return n;
  };
  if (dash == std::string::npos) return false;
  const auto low = number(value.substr(0, dash));
  const auto high = number(value.substr(dash + 1));
  // Equal ends are allowed, so 5-5 is a band of one value. Refused are 146-144, whose ends are
  // reversed, -5, whose low part is empty, and 1-2-3, whose second part still holds a dash.
  if (!low || !high || *low > *high) return false;
  if (!settings.bandsOff) settings.bands.push_back({*low, *high});
  return true;
}

bool setBands(check::CheckSettings& settings, const std::vector<std::string>& values) {
  // No values leave the bands already in settings as they are, while one or more replace them.
  // When a value is refused, the old bands are already gone and the values before it have been
  // applied.
  if (values.empty()) return true;
  settings.bands.clear();
  settings.bandsOff = false;
  for (const std::string& value : values) {
    if (!addBand(settings, value)) return false;
  }
  return true;
}

std::optional<std::size_t> chipBytes(const std::string& name) {
  static constexpr std::array<std::pair<std::string_view, std::size_t>, 6> chips{{
      {"2716", 2048},
      {"2732", 4096},
      {"2764", 8192},
      {"27128", 16384},
      {"27256", 32768},
      {"27512", 65536},
  }};
  // The whole name must match: 2764 gives 8192, while 27C64 or a name with a blank added gives
  // none.
  for (const auto& [chip, bytes] : chips) {
    if (name == chip) return bytes;
  }
  return std::nullopt;
}

int runCheck(platform::Platform& platform, platform::FileProbe& probe, ToolStreams& streams,
             const CheckOptions& options) {
  return Check(platform, probe, streams, options).run();
}

}  // namespace koveta::tools
