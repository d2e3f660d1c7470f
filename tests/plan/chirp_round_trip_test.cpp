// Images out as a CHIRP export and back: the rows koveta-decode --csv
// writes, and image -> CSV -> import -> convert giving byte-identical images
// over the differential generator's lists whose lines are on the raster and
// in band.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "case_generator.h"
#include "check/list_check.h"
#include "check/memory_conversion.h"
#include "decode/image_decoder.h"
#include "plan/chirp_export.h"
#include "plan/chirp_import.h"
#include "plan/csv.h"

namespace koveta::plan {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

const std::string header =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";

// Takes the list through the images first, so the export sees just what the two images hold, not
// the text of the list.
ChirpExport exportOf(const std::string& list) {
  const check::ConvertedList images = check::convertInMemory(bytesOf(list));
  return chirpCsvOf(decode::decodeImage(images.receiveImage),
                    decode::decodeImage(images.transmitImage));
}

TEST(ChirpExport, WritesCHIRPsColumnsWithTheShiftAsDuplexAndOffset) {
  // The channel's position in the list becomes its Location, 1 to 7 here. The limit between shift
  // and split is inclusive: 215000 − 145000 is 70000 kHz and stays a plus, 215012.5 − 145000 is
  // 70012.5 kHz and becomes a split.
  const ChirpExport csv = exportOf(
      "  145500    145500\r\n"    // simplex
      "  145600    145000\r\n"    // minus 600 kHz
      "438012.5  445612.5\r\n"    // plus 7.6 MHz
      "  145900    435300\r\n"    // cross-band: split
      "  145000    215000\r\n"    // exactly 70 MHz apart: plus
      "  145000  215012.5\r\n"    // just over: split
      " 21612.5      12.5\r\n");  // the lowest frequencies
  EXPECT_TRUE(csv.notes.empty());
  const std::string defaults = ",,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,50W,,,,,\r\n";
  // Plus and minus rows carry the distance in Offset, while a split row carries the transmit
  // frequency: 145.9 and 435.3 MHz give 435.300000, not 289.400000. The Name fields are empty.
  EXPECT_EQ(csv.text, header + "1,,145.500000,,0.000000" + defaults + "2,,145.600000,-,0.600000" +
                          defaults + "3,,438.012500,+,7.600000" + defaults +
                          "4,,145.900000,split,435.300000" + defaults +
                          "5,,145.000000,+,70.000000" + defaults +
                          "6,,145.000000,split,215.012500" + defaults + "7,,21.612500,-,21.600000" +
                          defaults);
}

TEST(ChirpExport, LeavesOutChannelsCHIRPCannotTakeAndNumbersTheRestByChannel) {
  // A blank line is a channel at 0 kHz on both sides.
  const ChirpExport csv = exportOf("  145500    145500\r\n\r\n  145525    145525\r\n");
  ASSERT_EQ(csv.notes.size(), 1u);
  EXPECT_EQ(csv.notes[0],
            "channel 2: a frequency of 0 kHz, which CHIRP does not take; the channel is left out");
  // The searches start with a line end, so the number is matched as a Location and not inside
  // another field. Channel 3 keeps its number, which leaves a gap at 2 instead of moving the later
  // channels up.
  EXPECT_NE(csv.text.find("\r\n1,,145.500000,"), std::string::npos);
  EXPECT_NE(csv.text.find("\r\n3,,145.525000,"), std::string::npos);
  EXPECT_EQ(csv.text.find("\r\n2,"), std::string::npos);
}

// Counts what has made the whole trip, so that the tests can tell a pass from a run in which
// hardly anything was compared.
struct Tally {
  std::size_t lists = 0;
  std::size_t channels = 0;
};

// convert -> decode -> CSV -> import -> convert; the same images.
void roundTrip(const std::string& list, Tally& tally) {
  // A failed ASSERT leaves this function alone, not the test that called it, so a caller with more
  // lists to run has to look at HasFatalFailure().
  const check::ConvertedList first = check::convertInMemory(bytesOf(list));
  ASSERT_FALSE(first.stop) << list;
  const decode::ImageDecode receive = decode::decodeImage(first.receiveImage);
  const decode::ImageDecode transmit = decode::decodeImage(first.transmitImage);
  const ChirpExport csv = chirpCsvOf(receive, transmit);
  // A note stands for a channel left out of the export, which would make the images differ for a
  // reason that is not a round-trip error. Callers pass lists whose channels can all be exported.
  ASSERT_TRUE(csv.notes.empty()) << csv.notes.front() << "\n" << list;
  const ImportedList back = importChirpCsv(bytesOf(csv.text));
  ASSERT_FALSE(back.trouble) << back.trouble->message;
  ASSERT_TRUE(back.warnings.empty()) << back.warnings.front().message << "\n" << csv.text;
  ASSERT_EQ(back.channels, receive.records.size());
  const check::ListCheck checked = check::checkList(bytesOf(back.text), "koveta.chn");
  ASSERT_TRUE(checked.findings.empty()) << check::findingText(checked.findings.front());
  const check::ConvertedList second = check::convertInMemory(bytesOf(back.text));
  ASSERT_FALSE(second.stop);
  // The images are compared, not the lists: the export has no names, so the text that comes back
  // may differ from the original.
  ASSERT_EQ(second.receiveImage, first.receiveImage) << list << "\nimported:\n" << back.text;
  ASSERT_EQ(second.transmitImage, first.transmitImage) << list << "\nimported:\n" << back.text;
  // Reached after all the checks above, so a list that fails adds nothing to the tally.
  ++tally.lists;
  tally.channels += receive.records.size();
}

TEST(ChirpRoundTrip, OnRasterGeneratedListsGiveTheSameImagesAgain) {
  differential::CaseGenerator generator(21);
  Tally tally;
  std::size_t linesSeen = 0;
  for (int i = 0; i < 200; ++i) {
    // The generator's realistic lines that the list check passes (on the
    // raster, counts in range, nothing stray) at frequencies above 0, which
    // CHIRP takes.
    std::string list;
    const std::size_t wanted = 1 + generator.below(40);
    // A line with both fields and no note is 18 characters and CR LF, 20 bytes, so the size limit
    // stops at about the wanted number of lines: 60 bytes for three. Notes make it fewer. The
    // limit on tries ends the loop when too few lines pass the filter.
    for (std::size_t tries = 0; tries < 20 * wanted && list.size() < 20 * wanted; ++tries) {
      const std::string line = generator.channelLine(true) + "\r\n";
      ++linesSeen;
      // Each line is judged alone before it joins the list. The export runs just for lines the
      // check passes, and drops those with a frequency of 0 kHz.
      if (check::checkList(bytesOf(line), "line").findings.empty() &&
          exportOf(line).notes.empty()) {
        list += line;
      }
    }
    // No line may have passed within the tries. Such a round is not counted, which is why the
    // bound on lists below is less than 200.
    if (list.empty()) continue;
    roundTrip(list, tally);
    // Stops at the first list that fails, so its message is not buried under those of later lists.
    if (HasFatalFailure()) return;
  }
  std::printf("%zu lists, %zu channels round trip (of %zu generated lines)\n", tally.lists,
              tally.channels, linesSeen);
  // Guards against a filter that turns nearly everything away: without these bounds the test would
  // pass with no list compared.
  EXPECT_GT(tally.lists, 160u);
  EXPECT_GT(tally.channels, 1500u);
}

TEST(ChirpRoundTrip, TheBundledExampleGivesTheSameImagesAgain) {
  Tally tally;
  // Binary mode keeps the CR LF pairs as they are in the file on platforms that translate line
  // ends in text mode.
  std::FILE* file = std::fopen(KOVETA_EXAMPLE_LIST, "rb");
  ASSERT_NE(file, nullptr);
  std::string list;
  // c is an int so that EOF stays distinct from the byte 0xFF.
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
    list.push_back(static_cast<char>(c));
  std::fclose(file);
  roundTrip(list, tally);
  // Also fails when roundTrip() stopped early, as the tally is then still 0.
  EXPECT_EQ(tally.channels, 44u);
}

}  // namespace
}  // namespace koveta::plan
