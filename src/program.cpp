#include "program.h"

#include "conversion/conversion_run.h"
#include "failure/run_end.h"
#include "failure/start_up.h"
#include "files/file_table.h"
#include "listing/console_writer.h"

namespace koveta {

int runProgram(platform::Platform& platform) {
  const failure::ConsoleProbe probe = failure::startUp(platform);
  files::FileTable table(platform);
  listing::ConsoleWriter writer(platform, probe.outputRedirected);
  try {
    conversion::runConversion(table, writer);
  } catch (const RunError& error) {
    return failure::endAfterRunError(platform, probe, table, error);
  }
  return failure::normalEnd(platform, probe, table);
}

}  // namespace koveta
