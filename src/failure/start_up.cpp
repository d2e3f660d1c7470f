#include "failure/start_up.h"

#include "failure/direct_output.h"

namespace koveta::failure {
namespace {

// The NO87 echo: the value without its leading blanks, then CR LF; an empty
// or all-blank value writes nothing. The arithmetic is software throughout,
// so the variable changes nothing else.
void echoNo87(platform::Platform& platform) {
  const auto value = platform.environmentVariable("NO87");
  if (!value) return;
  const std::string_view text(*value);
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return;
  writeDirect(platform, text.substr(first));
  writeLineEnd(platform);
}

}  // namespace

ConsoleProbe startUp(platform::Platform& platform) {
  // The echo comes before any other output of the run.
  echoNo87(platform);

  // Whether the standard streams are the console, asked once: the listing's
  // buffering and the key prompt at a failed end depend on it.
  ConsoleProbe probe;
  probe.inputRedirected = !platform.isConsole(platform::StandardStream::input);
  probe.outputRedirected = !platform.isConsole(platform::StandardStream::output);
  return probe;
}

}  // namespace koveta::failure
