#include "tools/check_command.h"

#include <array>
#include <vector>

#include "check/image_compare.h"
#include "check/list_check.h"
#include "check/memory_conversion.h"
#include "conversion/conversion_run.h"
#include "tools/tool_files.h"

namespace koveta::tools {

namespace {

constexpr const char* toolName = "koveta-check";

class Check {
 public:
  Check(platform::Platform& platform, ToolStreams& streams, const CheckOptions& options)
      : platform_(platform), streams_(streams), options_(options) {}

  int run() {
    std::string error;
    const std::optional<FileChoice> list =
        options_.list ? givenFile(*options_.list)
                      : converterFile(platform_, conversion::channelListName, error);
    if (!list) return fail(std::string(conversion::channelListName) + ": " + error);
    const std::optional<std::vector<std::uint8_t>> bytes = readWholeFile(platform_, *list, error);
    if (!bytes) return fail(list->shown + ": " + error);

    check::ListCheck check = check::checkList(*bytes, list->shown);
    findings_ = std::move(check.findings);
    const check::ConvertedList converted = check::convertInMemory(*bytes);
    const std::array<Side, 2> sides{
        Side{check::Side::receive, conversion::receiveImageName, converted.receiveImage},
        Side{check::Side::transmit, conversion::transmitImageName, converted.transmitImage}};
    for (const Side& side : sides) {
      if (!checkImage(*list, side, check.lines)) return exitTrouble;
    }
    report();
    return findings_.empty() ? exitClean : exitFindings;
  }

 private:
  struct Side {
    check::Side side;
    const char* fixedName;
    const std::vector<std::uint8_t>& converted;
  };

  int fail(const std::string& message) {
    streams_.err(std::string(toolName) + ": " + message + "\n");
    return exitTrouble;
  }

  // The existing image beside the list: longer than a run writes, and with
  // --images compared with the conversion. False when --images needs an
  // image that cannot be read.
  bool checkImage(const FileChoice& list, const Side& side, std::size_t lines) {
    std::string error;
    const std::optional<FileChoice> file =
        converterFileBeside(platform_, list, side.fixedName, error);
    std::optional<std::vector<std::uint8_t>> existing;
    if (file) existing = readWholeFile(platform_, *file, error);
    if (!existing) {
      if (!options_.images) return true;
      fail((file ? file->shown : std::string(side.fixedName)) + ": " + error);
      return false;
    }
    if (auto longer = check::longerThanRun(file->shown, existing->size(), side.converted.size())) {
      findings_.push_back(std::move(*longer));
    }
    if (!options_.images) return true;
    const check::ImageComparison comparison =
        check::compareImage({file->shown, side.side, *existing, side.converted}, list.shown, lines);
    using Result = check::ImageComparison::Result;
    switch (comparison.result) {
      case Result::identical:
        notes_.push_back(file->shown + ": identical to what the list converts to\n");
        break;
      case Result::identicalPrefix:
        notes_.push_back(file->shown + ": the " + std::to_string(side.converted.size()) +
                         " bytes a run writes are identical to what the list converts to\n");
        break;
      case Result::differs:
        findings_.push_back(*comparison.finding);
        break;
    }
    return true;
  }

  void report() {
    check::sortFindings(findings_);
    const std::size_t count = findings_.size();
    if (options_.quiet) {
      streams_.out(std::to_string(count) + "\n");
      return;
    }
    std::string text;
    for (const check::Finding& finding : findings_) text += check::findingText(finding);
    for (const std::string& note : notes_) text += note;
    text += count == 0 ? std::string("no warnings\n")
                       : std::to_string(count) + (count == 1 ? " warning\n" : " warnings\n");
    streams_.out(text);
  }

  platform::Platform& platform_;
  ToolStreams& streams_;
  const CheckOptions& options_;
  std::vector<check::Finding> findings_;
  std::vector<std::string> notes_;
};

}  // namespace

int runCheck(platform::Platform& platform, ToolStreams& streams, const CheckOptions& options) {
  return Check(platform, streams, options).run();
}

}  // namespace koveta::tools
