// koveta-import and koveta-decode --csv on the in-memory platform: what they
// write where, the warnings and the exit statuses.
#include "tools/plan_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "check/memory_conversion.h"
#include "platform/memory_platform.h"
#include "platform/memory_tool_files.h"
#include "tools/decode_command.h"
#include "tools/tool_streams.h"

namespace koveta::tools {
namespace {

using platform::MemoryPlatform;

const std::string csvName = "/radio/plan.csv";
const std::string header =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";
// Starts with the comma that ends the Offset field and runs to the CR LF, so a row is written as
// its first five fields followed by this.
const std::string defaults = ",,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,50W,,,,,\r\n";

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// GoogleTest makes a new fixture for each test, so the files and captured streams of one test are
// not seen by another.
class PlanCommand : public ::testing::Test {
 protected:
  // Without an output name the list goes to standard output. The input is csvName, which a test
  // has to add to memory first unless it wants the missing-file trouble.
  int import(std::optional<std::string> output = std::nullopt) {
    return runImport(files, streams, ImportOptions{csvName, std::move(output)});
  }

  // Declared before files, which is built from it: members are constructed in the order of their
  // declaration.
  MemoryPlatform memory;
  platform::MemoryToolFiles files{memory};
  CapturedStreams streams;
};

TEST_F(PlanCommand, ImportWritesTheListToStandardOutputOrANewFile) {
  memory.addFile(csvName, header + "1,Repeater,145.600000,-,0.600000" + defaults);
  EXPECT_EQ(import(), exitClean);
  EXPECT_EQ(streams.output, "  145600    145000  Repeater\r\n");
  EXPECT_EQ(streams.errors, "");
  // The same streams serve both runs, so the first list has to be cleared before the test can show
  // that the second run prints nothing.
  streams.output.clear();
  EXPECT_EQ(import("/radio/koveta.chn"), exitClean);
  EXPECT_EQ(streams.output, "");
  EXPECT_EQ(text(memory.fileBytes("/radio/koveta.chn")), "  145600    145000  Repeater\r\n");
}

TEST_F(PlanCommand, ImportNamesTheRowsLeftOutAndEndsWithStatus1) {
  memory.addFile(csvName, header + "1,,145.5,off,0" + defaults + "2,,145.5,,0" + defaults);
  // Status 1 does not mean that nothing was written: the good row is in the output, and the row
  // left out is named on the error stream with file and line.
  EXPECT_EQ(import(), exitFindings);
  EXPECT_EQ(streams.output, "  145500    145500\r\n");
  EXPECT_EQ(streams.errors,
            csvName +
                ":2: Duplex off: the channel only receives, and a channel line needs a transmit "
                "frequency; the row is left out\n");
}

TEST_F(PlanCommand, ImportOfNoChannelWritesAnEmptyListWithAWarning) {
  memory.addFile(csvName, header);
  // A header without rows is a valid export, so the output file is still created, with no bytes in
  // it. The warning has no line number because it concerns the whole file.
  EXPECT_EQ(import("/radio/koveta.chn"), exitFindings);
  EXPECT_EQ(streams.errors, csvName + ": no row gives a channel: the list is empty\n");
  EXPECT_EQ(text(memory.fileBytes("/radio/koveta.chn")), "");
}

TEST_F(PlanCommand, ImportTroubleEndsWithStatus2AndWritesNothing) {
  // Run before the export is added, so the input does not exist yet. This message starts with the
  // tool's name, while the trouble inside the file below starts with the file's name and line.
  EXPECT_EQ(import(), exitTrouble);
  EXPECT_EQ(streams.errors, "koveta-import: " + csvName + ": file not found\n");

  streams.errors.clear();
  memory.addFile(csvName, std::string("Name,RX Freq\r\nx,145.5\r\n"));
  EXPECT_EQ(import("/radio/koveta.chn"), exitTrouble);
  EXPECT_TRUE(streams.errors.starts_with(csvName + ":1: the header names no Location column"))
      << streams.errors;
  // The output must not exist at all, not even empty. That sets trouble apart from an export
  // without channels, which leaves an empty list.
  EXPECT_FALSE(memory.openExisting("/radio/koveta.chn", platform::Access::readOnly).ok());
}

TEST_F(PlanCommand, ImportNeverWritesOverAFile) {
  memory.addFile(csvName, header + "1,,145.5,,0" + defaults);
  memory.addFile("/radio/koveta.chn", std::string("old"));
  EXPECT_EQ(import("/radio/koveta.chn"), exitTrouble);
  EXPECT_EQ(streams.errors,
            "koveta-import: /radio/koveta.chn: the file exists already; it is left as it is\n");
  // The old bytes are compared as well, since a tool could report the clash after it had already
  // emptied the file.
  EXPECT_EQ(text(memory.fileBytes("/radio/koveta.chn")), "old");
}

TEST_F(PlanCommand, ImportRefusesAnExportLargerThanTheLimit) {
  // One row whose name runs past the limit.
  std::string large = header + "1,\"";
  // The name alone is as long as the limit, so the file exceeds it whatever the length of the
  // header. The row is otherwise well formed, which leaves the size as the reason for the refusal.
  large.append(maxImportBytes, 'x');
  memory.addFile(csvName, large + "\",145.5,,0" + defaults);
  EXPECT_EQ(import(), exitTrouble);
  EXPECT_EQ(streams.errors, "koveta-import: " + csvName +
                                ": larger than 16 MiB: no CHIRP export of a radio is near that "
                                "size\n");
  EXPECT_EQ(streams.output, "");
}

TEST_F(PlanCommand, DecodeWritesTheChannelsAsCsvOnlyFromBothImages) {
  // Goes in as bytes through the converter, so the images are ones a real conversion gives for
  // such a line.
  const check::ConvertedList images =
      check::convertInMemory(std::vector<std::uint8_t>{'1', '4', '5', '5', '0', '0', '\r', '\n'});
  memory.addFile("/radio/rx.bin", images.receiveImage);
  memory.addFile("/radio/tx.bin", images.transmitImage);
  DecodeOptions options;
  options.format = DecodeFormat::chirpCsv;
  options.receiveImage = "/radio/rx.bin";
  options.transmitImage = "/radio/tx.bin";
  // "145500" in columns 1 to 6 and nothing at 11 to 18: transmit 0 kHz.
  EXPECT_EQ(runDecode(memory, files, streams, options), exitFindings);
  // The header is written even when no channel is left to follow it.
  EXPECT_EQ(streams.output, header);
  EXPECT_EQ(streams.errors,
            "koveta-decode: channel 1: a frequency of 0 kHz, which CHIRP does not take; the "
            "channel is left out\n");

  // Empties both captured streams before the second run, in which the options ask for the receive
  // image alone.
  streams = {};
  options.transmitImage.reset();
  options.receiveImage.reset();
  options.receiveOnly = "/radio/rx.bin";
  // This is trouble and not a finding: without transmit frequencies neither Duplex nor Offset can
  // be worked out for a channel.
  EXPECT_EQ(runDecode(memory, files, streams, options), exitTrouble);
  EXPECT_EQ(streams.errors,
            "koveta-decode: --csv needs both images: a channel has a receive and a transmit "
            "frequency\n");
}

TEST_F(PlanCommand, DecodeWritesTheCsvToANewFile) {
  const std::string list = "  145600    145000\r\n";
  const check::ConvertedList images =
      check::convertInMemory(std::vector<std::uint8_t>(list.begin(), list.end()));
  memory.addFile("/radio/rx.bin", images.receiveImage);
  memory.addFile("/radio/tx.bin", images.transmitImage);
  DecodeOptions options;
  options.receiveImage = "/radio/rx.bin";
  options.transmitImage = "/radio/tx.bin";
  options.format = DecodeFormat::chirpCsv;
  options.output = "/radio/plan.csv";
  // With an output name the CSV goes to the file and standard output stays empty, as with the
  // import. The shift comes back from the two images: 145600 − 145000 kHz gives minus 0.600000.
  EXPECT_EQ(runDecode(memory, files, streams, options), exitClean);
  EXPECT_EQ(streams.output, "");
  EXPECT_EQ(text(memory.fileBytes("/radio/plan.csv")),
            header + "1,,145.600000,-,0.600000" + defaults);
}

}  // namespace
}  // namespace koveta::tools
