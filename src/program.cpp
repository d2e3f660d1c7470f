#include "program.h"

#include "conversion/conversion_run.h"
#include "failure/run_end.h"
#include "failure/start_up.h"
#include "files/file_table.h"
#include "listing/console_writer.h"

#if !KOVETA_RUN_ERROR_UNWINDS
#include <cstdlib>
#endif

namespace koveta {
namespace {

// Every step that can stop the run: the conversion and the normal end's close.
void convertAndClose(files::FileTable& table, listing::ConsoleWriter& writer) {
  conversion::runConversion(table, writer);
  failure::normalEnd(table);
}

#if !KOVETA_RUN_ERROR_UNWINDS
struct RunInProgress {
  platform::Platform& platform;
  const failure::ConsoleProbe& probe;
  files::FileTable& table;
};

// The error stop of a build that cannot unwind: the same end as the catch
// below, then the process ends at once with the exit status. The files are
// closed by then and the output is written unbuffered, so nothing is lost.
void stopRun(void* context, const RunError& error) {
  const auto& run = *static_cast<const RunInProgress*>(context);
  std::_Exit(failure::endAfterRunError(run.platform, run.probe, run.table, error));
}
#endif

}  // namespace

int runProgram(platform::Platform& platform) {
  const failure::ConsoleProbe probe = failure::startUp(platform);
  files::FileTable table(platform);
  listing::ConsoleWriter writer(platform, probe.outputRedirected);
#if KOVETA_RUN_ERROR_UNWINDS
  try {
    convertAndClose(table, writer);
  } catch (const RunError& error) {
    return failure::endAfterRunError(platform, probe, table, error);
  }
#else
  RunInProgress run{platform, probe, table};
  const RunErrorStopScope stop(stopRun, &run);
  convertAndClose(table, writer);
#endif
  return 0;
}

}  // namespace koveta
