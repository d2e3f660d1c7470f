#include "failure/run_end.h"

#include "base/call_sites.h"
#include "base/hex.h"
#include "failure/direct_output.h"
#include "failure/message_table.h"
#include "files/image_writer.h"

namespace koveta::failure {
namespace {

void appendHex4(std::string& out, std::uint16_t value) {
  constexpr std::string_view digits = upperHexDigits;
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(digits[(value >> shift) & 0xF]);
}

// Closes every file during the error stop. Each entry leaves the table before
// its close, as at the normal end; a close that fails is dropped so that one
// report stays the only report, and the remaining files are still closed.
// Nothing here raises, so this works the same where the stop cannot unwind.
void closeAllFilesAfterError(files::FileTable& table) {
  while (files::OpenFile* file = table.any()) {
    const platform::FileHandle handle = file->osHandle;
    table.erase(file->fileNumber);
    table.platform().close(handle);
  }
}

// CR LF, the prompt, a short wait, then one key read without echo, CR LF.
void keyPrompt(platform::Platform& platform) {
  writeLineEnd(platform);
  writeDirect(platform, phrase(keyPromptPhrase));
  platform.pause(keyPromptPause);
  platform.waitForKey();
  writeLineEnd(platform);
}

bool interactive(const ConsoleProbe& probe) {
  return !probe.inputRedirected && !probe.outputRedirected;
}

}  // namespace

std::string formatLocation(CallSite site) {
  std::string out;
  appendHex4(out, locationSegment);
  out.push_back(':');
  appendHex4(out, site.offset);
  return out;
}

void reportRunError(platform::Platform& platform, const RunError& error) {
  writeLineEnd(platform);
  writeDirect(platform, runErrorMessage(error.number()));
  writeDirect(platform, phrase(inPhrase));
  writeDirect(platform, phrase(modulePhrase));
  writeDirect(platform, moduleNameField);
  writeDirect(platform, phrase(atAddressPhrase));
  writeDirect(platform, formatLocation(error.site()));
  writeLineEnd(platform);
}

int endAfterRunError(platform::Platform& platform, const ConsoleProbe& probe,
                     files::FileTable& table, const RunError& error) {
  reportRunError(platform, error);
  closeAllFilesAfterError(table);
  if (interactive(probe)) keyPrompt(platform);
  // A failed run ends with its error number, never with the status of success.
  return error.number() != 0 ? error.number() : unprintableErrorNumber;
}

void normalEnd(files::FileTable& table) { files::closeAllFiles(table, site::normalEndClose); }

}  // namespace koveta::failure
