/*
 * Checks the primitive settings classes against one table, kLayouts, which says in words what each
 * class writes to a stream. writeStream() turns a row into writes, which go either to a byte
 * writer, whose bytes a settings object then reads, or to a transcript, which is compared with the
 * transcript of such an object. kStreamOrders adds what the table cannot tell: which named member
 * stands at which place. Errors gather in the fixture's status, and a test that provokes one takes
 * it out again with takeCode().
 */
#include <limits>
#include <memory>
#include <sstream>

#include "platform/broker/byteStreams.h"
#include "settings/tADCConfigLarxPrimitiveSettings.h"
#include "settings/tADCConfigQenAPrimitiveSettings.h"
#include "settings/tAIAOTimingArbitratorLarxPrimitiveSettings.h"
#include "settings/tAIChannelConfigLarxPrimitiveSettings.h"
#include "settings/tAIChannelConfigQenAPrimitiveSettings.h"
#include "settings/tAIControllerPrimitiveSettings.h"
#include "settings/tAIDecimationFilterPrimitiveSettings.h"
#include "settings/tAIDividerLarxPrimitiveSettings.h"
#include "settings/tAIEventGeneratorPrimitiveSettings.h"
#include "settings/tAOChannelConfigLarxPrimitiveSettings.h"
#include "settings/tAOControllerPrimitiveSettings.h"
#include "settings/tAODividerLarxPrimitiveSettings.h"
#include "settings/tAOEventGeneratorPrimitiveSettings.h"
#include "settings/tAOInterpolationFilterLarAPrimitiveSettings.h"
#include "settings/tAnalogHWTriggerLarxPrimitiveSettings.h"
#include "settings/tAnalogHWTriggerQenAPrimitiveSettings.h"
#include "settings/tDACConfigLarAPrimitiveSettings.h"
#include "settings/tDDSLarxPrimitiveSettings.h"
#include "settings/tDDSQenAPrimitiveSettings.h"
#include "settings/tEEPROMLarxPrimitiveSettings.h"
#include "settings/tEEPROMQenxPrimitiveSettings.h"
#include "settings/tFPGAUpdatorLarxPrimitiveSettings.h"
#include "settings/tFPGAUpdatorQenxPrimitiveSettings.h"
#include "settings/tOverloadLarxPrimitiveSettings.h"
#include "settings/tOverloadQenAPrimitiveSettings.h"
#include "tests/support/tModuleTest.h"

namespace nKTVIBR100 {
namespace {

using nKTKLM100::iObjectWriter;
using nKTKLM100::kErrorEndOfStream;
using nKTKLM100::tByteStreamReader;
using nKTKLM100::tByteStreamWriter;
using nKTKLM100::tClass;
using nKTWUL100::tPrimitiveSettings;
using tBytes = std::vector<u8>;

// The settings of each class in stream order. A number is a u32 with that default, `none` the primitive identifier
// that names nobody, and `id` a timer or resource identifier.
const struct tLayout {
  // The middle of the class names: create() puts "nKTVIBR100::t" before it and "PrimitiveSettings"
  // after it, and the supervisor's name is made the same way.
  std::string primitive;
  // One word for each setting, parted by spaces. Each stands for two items, the value and its
  // flag, after the primitive identifier. So "1 id" gives, by default, u4294967295, then u1 and
  // flag u0, then u0 u0 u0 u0 '' i-1 and flag u0.
  std::string settings;
} kLayouts[] = {
    {"AIController", "1 none id none 0 0 0 id 0 1 0"},
    {"AIEventGenerator", "200 0 0 id"},
    {"AIDecimationFilter", "1 id"},
    {"AIChannelConfigQenA", "list list list list 0 id"},
    {"ADCConfigQenA", "0 id"},
    {"DDSQenA", "none id 0 0 id 0 id 0x8000000 bool id"},
    {"AnalogHWTriggerQenA", "0 0 0 i32 0 i32 id"},
    {"OverloadQenA", "id"},
    {"EEPROMQenx", "id"},
    {"FPGAUpdatorQenx", "id"},
    {"AIAOTimingArbitratorLarx",
     "1 1 none 0x431BDE82 42 1 none bool 32 128 128 256 204800 1000 64 id 204800 0 26214400"},
    {"AIChannelConfigLarx", "list list 0 list list list list id list"},
    {"ADCConfigLarx", "256 id"},
    {"AnalogHWTriggerLarx", "0 0 0 i32 i32 id"},
    {"OverloadLarx", "id"},
    {"AIDividerLarx", "none 0 0 0 none 0 id 2"},
    {"AOChannelConfigLarx", "list list list list list id list"},
    {"AOEventGenerator", "0 id"},
    {"AOController", "none 5 none 2 0 id 0 0 1 0 1 1 1 400 400"},
    {"DACConfigLarA", "3 128 id"},
    {"AOInterpolationFilterLarA", "1 1 id"},
    {"AODividerLarx", "0 0 none id 2"},
    {"DDSLarx", "0 id"},
    {"EEPROMLarx", "id"},
    {"FPGAUpdatorLarx", "id"},
};

// Keeps the kind of each write, which the bytes alone would not show.
struct tTranscript final : iObjectWriter {
  void writeU32(u32 value, i32&) override { text += " u" + std::to_string(value); }
  void writeI32(i32 value, i32&) override { text += " i" + std::to_string(value); }
  void writeBool(bool value, i32&) override { text += value ? " true" : " false"; }
  // The quotes make an empty string show, where a missing write would leave no trace.
  void writeString(const std::string& value, i32&) override { text += " '" + value + "'"; }
  std::string text;
};

// A salt of 0 writes the default; any other, a value that depends on it.
void writeValue(const std::string& kind, u32 salt, iObjectWriter& writer) {
  i32 code = 0;
  if (kind == "id") {
    // Salt 2 gives 2 4 6 8 'xx' 1, and salt 0 the default 0 0 0 0 '' -1.
    for (u32 word = 1; word <= 4; ++word) writer.writeU32(salt * word, code);
    writer.writeString(std::string(salt, 'x'), code);
    writer.writeI32(static_cast<i32>(salt) - 1, code);
  } else if (kind == "list") {
    // The count goes ahead of the entries: salt 2 gives 6 and then 2 to 7, salt 0 only a count of
    // 0, the empty list.
    writer.writeU32(3 * salt, code);
    for (u32 entry = 0; entry < 3 * salt; ++entry) writer.writeU32(entry + salt, code);
  } else if (kind == "bool") {
    writer.writeBool(salt != 0, code);
  } else if (kind == "i32") {
    // Negative for every salt but 0, so that a sign lost on the way shows.
    writer.writeI32(-static_cast<i32>(salt), code);
  } else {
    // Exclusive or with a salt other than 0 always changes the number: 200 with salt 1 is 201.
    // Base 0 lets std::stoul read both the decimal and the 0x numbers of the table.
    writer.writeU32((kind == "none" ? 0xFFFFFFFF : std::stoul(kind, nullptr, 0)) ^ salt, code);
  }
}

// The stream of a class whose first `changed` items differ from the defaults: the primitive identifier, then value and
// flag by turns. Answers the number of items.
std::size_t writeStream(const tLayout& layout, std::size_t changed, iObjectWriter& writer) {
  i32 code = 0;
  // Item 0, the only one without a flag. With 77 it becomes 0xFFFFFFB2.
  writeValue("none", changed > 0 ? 77 : 0, writer);
  std::istringstream kinds(layout.settings);
  // The number of the value at hand; its flag is item + 1, hence the step of two in the loop. An
  // item differs from its default if its number is below `changed`.
  std::size_t item = 1;
  // Counts the settings, so that neighbours get different values. The flags follow from it as
  // (salt + 1) % 3, which runs 2, 0, 1 and so covers an unset flag and two that count as set.
  u32 salt = 1;
  for (std::string kind; kinds >> kind; item += 2, ++salt) {
    writeValue(kind, item < changed ? salt : 0, writer);
    // A value that arrived without its flag counts as set.
    writer.writeU32(item + 1 < changed ? (salt + 1) % 3 : item < changed, code);
  }
  // One for the identifier and two for each setting, whatever `changed` was: "1 id" makes 5. A
  // caller that needs only the count may pass 0.
  return item;
}

// More than any class has items: the longest row, AIAOTimingArbitratorLarx, has 19 settings and so
// 39 items.
constexpr std::size_t kAll = 1000;

// Goes through the same writeStream() as bytesOf(), so for equal arguments the text describes just
// what the bytes hold.
std::string expectedTranscript(const tLayout& layout, std::size_t changed) {
  tTranscript transcript;
  writeStream(layout, changed, transcript);
  return transcript.text;
}

tBytes bytesOf(const tLayout& layout, std::size_t changed) {
  tByteStreamWriter writer;
  writeStream(layout, changed, writer);
  return writer.getBytes();
}

// Writes with a code of its own, so whatever the fixture's status holds has no influence on the
// text. An error while writing is not reported and can show only as a different text.
std::string transcriptOf(const nKTKLM100::iExternalizable& settings) {
  tTranscript transcript;
  i32 code = 0;
  settings.writeExternal(transcript, code);
  return transcript.text;
}

// Each setting gets a value and a flag that no other setting of its class has.
void giveOwnValue(tSetting<u32>& setting, u32 position) { setting = 1000 + position; }
void giveOwnValue(tSetting<i32>& setting, u32 position) { setting = -1000 - static_cast<i32>(position); }
// Two bools could not be told apart by value; the flag that streamsOf() sets does that.
void giveOwnValue(tSetting<bool>& setting, u32 /*position*/) { setting = true; }
// A whole number, as a rate loses its fraction in the stream: at position 17 it goes out as 1017.
void giveOwnValue(tSetting<f64>& setting, u32 position) { setting = 1000.0 + position; }
void giveOwnValue(tSetting<tChannelList>& setting, u32 position) { setting = tChannelList{position, 7, position}; }
void giveOwnValue(tSetting<tTimerIdentifier>& setting, u32 position) {
  setting = tTimerIdentifier({}, "timer " + std::to_string(position), static_cast<i32>(position));
}
void giveOwnValue(tSetting<tGeneralIdentifier>& setting, u32 position) {
  setting = tGeneralIdentifier{{}, "resource " + std::to_string(position), static_cast<i32>(position)};
}

struct tStreams {
  std::string whole;
  std::string settingBySetting;
};

// The stream of an object whose named settings each hold a value of their own, and what it must be: the primitive
// identifier, then those settings one by one in the order given.
template <class Settings, class... T>
tStreams streamsOf(tSetting<T> Settings::*... inStreamOrder) {
  tStatus2 status;
  Settings settings;
  // Counts from 1 in the order of the arguments, as a fold over the comma operator runs from left
  // to right.
  u32 position = 0;
  // Flags run from 101 and the numbers from 1001, so a value and a flag that changed places would
  // show. The flag is set last, so it stands whatever the assignment did to it.
  const auto give = [&](auto& setting) {
    giveOwnValue(setting, ++position);
    setting.setFlag(100 + position, status);
  };
  (give(settings.*inStreamOrder), ...);
  // Both transcripts come from the same object, so a setting missing from the list or out of order
  // makes them differ.
  tTranscript whole;
  settings.writeExternal(whole, status.code());
  tTranscript expected;
  // The qualified call runs the base class's writer and not the override, so only the primitive
  // identifier goes out here.
  settings.tPrimitiveSettings::writeExternal(expected, status.code());
  (writeSetting(settings.*inStreamOrder, expected, status), ...);
  // EXPECT and not ASSERT, since a Google Test ASSERT returns without a value and does not compile
  // in a function that has to return one.
  EXPECT_TRUE(isClean(status));
  return {whole.text, expected.text};
}

// Which setting stands at which place of each class's stream.
const std::pair<const char*, tStreams (*)()> kStreamOrders[] = {
    {"AIController",
     [] {
       using S = tAIControllerPrimitiveSettings;
       // The number in a `reserved` name is that setting's place in the list, counted from 1:
       // reserved5 is fifth and reserved11 eleventh. The same holds for the other classes below.
       return streamsOf(&S::notifyTransferComplete, &S::eventGeneratorPrimitiveID, &S::waitTimer,
                        &S::dmaTransferCoordinatorPrimitiveID, &S::reserved5, &S::timingParameter, &S::acquisitionCount,
                        &S::resourceIdentifier, &S::inhibitCommit, &S::reportErrors, &S::reserved11);
     }},
    {"AIEventGenerator",
     [] {
       using S = tAIEventGeneratorPrimitiveSettings;
       return streamsOf(&S::completionDelay, &S::disableDoneInterrupt, &S::reserved3, &S::resourceIdentifier);
     }},
    {"AIDecimationFilter",
     [] {
       using S = tAIDecimationFilterPrimitiveSettings;
       return streamsOf(&S::decimation, &S::resourceIdentifier);
     }},
    {"AIChannelConfigQenA",
     [] {
       using S = tAIChannelConfigQenAPrimitiveSettings;
       // The list for register 13 goes out before that for register 12.
       return streamsOf(&S::register1ChannelBits, &S::register11ChannelBits, &S::register13ChannelBits,
                        &S::register12ChannelBits, &S::register1Bit8, &S::resourceIdentifier);
     }},
    {"ADCConfigQenA",
     [] {
       using S = tADCConfigQenAPrimitiveSettings;
       return streamsOf(&S::adcSpeedMode, &S::resourceIdentifier);
     }},
    {"DDSQenA",
     [] {
       using S = tDDSQenAPrimitiveSettings;
       // Four of these are written as `id`, three timers and the resource, and only the position
       // in their values tells them apart.
       return streamsOf(&S::adcConfigPrimitiveID, &S::settleTimer, &S::filterDelay, &S::resetTime, &S::resetTimer,
                        &S::extraSettleTime, &S::compositeTimer, &S::tuningWord, &S::stop, &S::resourceIdentifier);
     }},
    {"AnalogHWTriggerQenA",
     [] {
       using S = tAnalogHWTriggerQenAPrimitiveSettings;
       // triggerControl stands between the two signed levels, the `i32 0 i32` of the table. The
       // Larx class below has no such setting, so its levels are neighbours.
       return streamsOf(&S::triggerSource, &S::triggerCondition, &S::triggerEnable, &S::triggerLevelA,
                        &S::triggerControl, &S::triggerLevelB, &S::resourceIdentifier);
     }},
    {"OverloadQenA", [] { return streamsOf(&tOverloadQenAPrimitiveSettings::resourceIdentifier); }},
    {"EEPROMQenx", [] { return streamsOf(&tEEPROMQenxPrimitiveSettings::resourceIdentifier); }},
    {"FPGAUpdatorQenx", [] { return streamsOf(&tFPGAUpdatorQenxPrimitiveSettings::resourceIdentifier); }},
    {"AIAOTimingArbitratorLarx",
     [] {
       using S = tAIAOTimingArbitratorLarxPrimitiveSettings;
       // requestedRate is a floating-point setting that goes out as a u32, which is why the table
       // has a plain 204800 at its place.
       return streamsOf(&S::aiRateFactor, &S::aoRateFactor, &S::ddsPrimitiveID, &S::ddsTuningWord, &S::reserved5,
                        &S::clockDivider, &S::dividerPrimitiveID, &S::ddsCommandFlag, &S::reserved9, &S::reserved10,
                        &S::reserved11, &S::reserved12, &S::reserved13, &S::reserved14, &S::rateFactor,
                        &S::resourceIdentifier, &S::requestedRate, &S::arbitrationMode, &S::reserved19);
     }},
    {"AIChannelConfigLarx",
     [] {
       using S = tAIChannelConfigLarxPrimitiveSettings;
       // calibrationSource is the one plain number among the lists, and configFieldE follows the
       // resource identifier, so that identifier is not the end of the stream here.
       return streamsOf(&S::rangeCodes, &S::calibrationConnect, &S::calibrationSource, &S::channelEnables,
                        &S::register59Requests, &S::channelStates, &S::configFieldC, &S::resourceIdentifier,
                        &S::configFieldE);
     }},
    {"ADCConfigLarx",
     [] {
       using S = tADCConfigLarxPrimitiveSettings;
       return streamsOf(&S::oversamplingRatio, &S::resourceIdentifier);
     }},
    {"AnalogHWTriggerLarx",
     [] {
       using S = tAnalogHWTriggerLarxPrimitiveSettings;
       return streamsOf(&S::triggerSource, &S::triggerCondition, &S::triggerEnable, &S::triggerLevelA,
                        &S::triggerLevelB, &S::resourceIdentifier);
     }},
    {"OverloadLarx", [] { return streamsOf(&tOverloadLarxPrimitiveSettings::resourceIdentifier); }},
    {"AIDividerLarx",
     [] {
       using S = tAIDividerLarxPrimitiveSettings;
       // The four settle times all default to 0, so a transcript of the defaults cannot tell which
       // is which.
       return streamsOf(&S::adcConfigPrimitiveID, &S::settleTime, &S::syncSettleTime, &S::clockChangeSettleTime,
                        &S::ddsPrimitiveID, &S::extraSettleTime, &S::resourceIdentifier, &S::register56Divisor);
     }},
    {"AOChannelConfigLarx",
     [] {
       using S = tAOChannelConfigLarxPrimitiveSettings;
       return streamsOf(&S::rangeCodes, &S::stopRangeCodes, &S::outputEnables, &S::startOutputFieldB,
                        &S::stopOutputFieldB, &S::resourceIdentifier, &S::outputFieldC);
     }},
    {"AOEventGenerator",
     [] {
       using S = tAOEventGeneratorPrimitiveSettings;
       return streamsOf(&S::disableDoneInterrupt, &S::resourceIdentifier);
     }},
    {"AOController",
     [] {
       using S = tAOControllerPrimitiveSettings;
       // The numbers in the index and register names are not places: index25Bit1 is fifth and
       // register70Bit3 eleventh.
       return streamsOf(&S::eventGeneratorPrimitiveID, &S::passCount, &S::dmaTransferCoordinatorPrimitiveID,
                        &S::reserved4, &S::index25Bit1, &S::resourceIdentifier, &S::inhibitCommit, &S::index30Bit14,
                        &S::index30Bit5, &S::index30Bit6, &S::register70Bit3, &S::register70Bit4, &S::register70Bit5,
                        &S::firstPassLength, &S::passLength);
     }},
    {"DACConfigLarA",
     [] {
       using S = tDACConfigLarAPrimitiveSettings;
       return streamsOf(&S::register40Value, &S::dacOversamplingRatio, &S::resourceIdentifier);
     }},
    {"AOInterpolationFilterLarA",
     [] {
       using S = tAOInterpolationFilterLarAPrimitiveSettings;
       return streamsOf(&S::register21Bit2, &S::interpolationFactor, &S::resourceIdentifier);
     }},
    {"AODividerLarx",
     [] {
       using S = tAODividerLarxPrimitiveSettings;
       return streamsOf(&S::stopSettleTime, &S::syncSettleTime, &S::ddsPrimitiveID, &S::resourceIdentifier,
                        &S::register56Divisor);
     }},
    {"DDSLarx",
     [] {
       using S = tDDSLarxPrimitiveSettings;
       return streamsOf(&S::register61Field, &S::resourceIdentifier);
     }},
    {"EEPROMLarx", [] { return streamsOf(&tEEPROMLarxPrimitiveSettings::resourceIdentifier); }},
    {"FPGAUpdatorLarx", [] { return streamsOf(&tFPGAUpdatorLarxPrimitiveSettings::resourceIdentifier); }},
};

// Makes settings objects and moves them through byte streams. The helpers pass on the fixture's
// status but do not check it, which is left to each test.
class Settings : public tModuleTest {
 protected:
  std::unique_ptr<tPrimitiveSettings> create(const tLayout& layout) {
    const tClass named = tClass::forName("nKTVIBR100::t" + layout.primitive + "PrimitiveSettings", status.code());
    return newInstanceAs<tPrimitiveSettings>(named, status.code());
  }

  // The reader lives only for this call and nobody asks it what is left, so surplus bytes go
  // unnoticed here.
  void read(tPrimitiveSettings& settings, std::span<const u8> bytes) {
    tByteStreamReader reader(bytes);
    settings.readExternal(reader, status.code());
  }

  // Both halves share one status, so an error held before the call or raised while writing is
  // still there when the reading starts.
  void copyByStream(const tPrimitiveSettings& from, tPrimitiveSettings& to) {
    tByteStreamWriter writer;
    from.writeExternal(writer, status.code());
    read(to, writer.getBytes());
  }
};

TEST_F(Settings, EveryClassIsCreatedByNameWithItsDefaultsAndItsSupervisor) {
  for (const tLayout& layout : kLayouts) {
    SCOPED_TRACE(layout.primitive);
    const auto settings = create(layout);
    // ASSERT, since the next lines dereference the pointer.
    ASSERT_TRUE(isClean(status));
    EXPECT_EQ(transcriptOf(*settings), expectedTranscript(layout, 0));
    EXPECT_EQ(settings->getSupervisorClassName(status), "nKTVIBR100::t" + layout.primitive + "PrimitiveSupervisor");
  }
}

// The tests on kLayouts would still pass if a class exchanged two settings of one kind in both its
// reader and its writer. This one names the members, so the exchange shows.
TEST_F(Settings, EachSettingHasItsOwnPlaceInTheStream) {
  // Catches a class that was added to one table only. Just the sizes are compared, so the names
  // have to be kept alike by hand.
  EXPECT_EQ(std::size(kStreamOrders), std::size(kLayouts));
  for (const auto& [primitive, streams] : kStreamOrders) {
    const auto [whole, settingBySetting] = streams();
    EXPECT_EQ(whole, settingBySetting) << primitive;
  }
}

TEST_F(Settings, ValuesAndFlagsSurviveAStreamAndAClone) {
  for (const tLayout& layout : kLayouts) {
    SCOPED_TRACE(layout.primitive);
    const auto settings = create(layout);
    // The second setting of a class gets a changed value with flag 0, so this also checks that a
    // value is kept though its flag calls it unset.
    read(*settings, bytesOf(layout, kAll));
    const std::unique_ptr<nKTKLM100::iCloneable> clone(settings->clone(status.code()));
    ASSERT_TRUE(isClean(status));
    EXPECT_EQ(transcriptOf(*settings), expectedTranscript(layout, kAll));
    // Compared separately, since a transcript holds no class name.
    EXPECT_EQ(clone->getClass(status.code()), settings->getClass(status.code()));
    EXPECT_EQ(transcriptOf(*objectCast<tPrimitiveSettings>(clone.get())), expectedTranscript(layout, kAll));
  }
}

TEST_F(Settings, AStreamCutAtAnyByteIsAnErrorAndLeavesTheLaterSettingsAlone) {
  for (const tLayout& layout : kLayouts) {
    const tBytes whole = bytesOf(layout, kAll);
    // Each further byte leaves things as they were or completes the next item.
    std::size_t arrived = 0;
    // Ends one byte short of the whole, since the complete stream is no error.
    for (std::size_t length = 0; length < whole.size(); ++length) {
      // A fresh object for each cut, as a used one would keep the items of the cut before.
      const auto settings = create(layout);
      read(*settings, std::span(whole).first(length));
      // The next round relies on the code being taken out of status, since a held error would stop
      // its read.
      ASSERT_TRUE(takeCode(status, kErrorEndOfStream)) << layout.primitive << " cut at " << length;
      const std::string found = transcriptOf(*settings);
      // A flag of 1 changes nothing when it arrives, so one step can be two items.
      const std::size_t most = arrived + 2;
      while (arrived < most && found != expectedTranscript(layout, arrived)) ++arrived;
      // The search stops at the first match. A setting with flag 1, such as the third, looks the
      // same before and after its flag arrives, so `arrived` stays one behind there until the next
      // value moves it on by two.
      ASSERT_EQ(found, expectedTranscript(layout, arrived)) << layout.primitive << " cut at " << length;
    }
    tTranscript unused;
    // The longest cut lacks only the end of the last flag, so for "1 id" 4 of the 5 items must
    // have arrived. The transcript is thrown away, as only the count is needed.
    EXPECT_EQ(arrived, writeStream(layout, 0, unused) - 1) << layout.primitive << ": all but the last flag";
  }
}

TEST_F(Settings, AListCountIsNotTrusted) {
  tByteStreamWriter writer;
  // The 7 is the primitive identifier and 0xFFFFFFFF the count of the first list, after which the
  // stream ends.
  for (const u32 word : {7U, 0xFFFFFFFFU}) writer.writeU32(word, status.code());
  tAIChannelConfigQenAPrimitiveSettings settings;
  settings.register1ChannelBits = {1, 0};

  // No heap request may be made from here to the second count, so the list's count must be refused
  // before any room is reserved for it.
  const u64 requests = tHeapMonitor::getRequestCount();
  read(settings, writer.getBytes());
  EXPECT_TRUE(takeCode(status, kErrorEndOfStream));
  EXPECT_EQ(tHeapMonitor::getRequestCount(), requests);
  EXPECT_EQ(settings.register1ChannelBits.get(), (tChannelList{1, 0}));
}

TEST_F(Settings, AListThatFindsNoMemoryIsNotReplaced) {
  tAIChannelConfigQenAPrimitiveSettings sent;
  sent.register1ChannelBits = tChannelList(12, 1);
  // The first request after failRequest() fails in one round and the second in the other; wherever
  // that falls, the outcome must be the same.
  for (const u64 doomed : {1, 2}) {
    tAIChannelConfigQenAPrimitiveSettings received;
    // Called once both objects exist, so what building them asks for is not counted.
    tHeapMonitor::failRequest(doomed);
    copyByStream(sent, received);
    EXPECT_TRUE(takeCode(status, -50352));
    EXPECT_EQ(received.register1ChannelBits, tSetting<tChannelList>());
  }
}

TEST_F(Settings, ARateTravelsAsTheLowBitsOfItsWholePart) {
  using tLimits = std::numeric_limits<f64>;
  // 51200.9 loses its fraction, 2^32 + 5.7 keeps only the 5, and -1.5 becomes -1, whose low 32
  // bits are all ones. -1e30 gives 0 because a double of that size is a multiple of 2^47 and its
  // low bits are zero.
  const std::pair<f64, f64> kCases[] = {
      {51200.9, 51200},          {0x1p32 + 5.7, 5},        {-1.5, 0xFFFFFFFF},
      {tLimits::quiet_NaN(), 0}, {tLimits::infinity(), 0}, {-1e30, 0},
  };
  for (const auto& [sentRate, receivedRate] : kCases) {
    tAIAOTimingArbitratorLarxPrimitiveSettings sent;
    tAIAOTimingArbitratorLarxPrimitiveSettings received;
    sent.requestedRate = sentRate;
    copyByStream(sent, received);
    EXPECT_EQ(received.requestedRate.get(), receivedRate) << sentRate;
  }
}

TEST_F(Settings, AMergeTakesOnlyWhatWasSet) {
  tDDSQenAPrimitiveSettings own;
  own.filterDelay = 379;
  tDDSQenAPrimitiveSettings incoming;
  incoming.tuningWord = 0x20000000;
  incoming.tuningWord.setFlag(2, status);
  incoming.resetTime = 9;
  // With flag 0 the 9 must stay behind, though it differs from the default.
  incoming.resetTime.setFlag(0, status);

  tDDSQenAPrimitiveSettings expected = own;
  // A plain assignment, so the merged setting must end up with the flag that an assignment gives;
  // the transcripts compare flags too.
  expected.tuningWord = 0x20000000;
  own.merge(incoming);
  EXPECT_EQ(transcriptOf(own), transcriptOf(expected));
}

TEST_F(Settings, OnlyTheCastComplainsOfAnotherClass) {
  using tDDS = tDDSQenAPrimitiveSettings;
  tDDS own;
  own.stop = true;
  const tAIChannelConfigQenAPrimitiveSettings other;

  EXPECT_EQ(tDDS::easyCast(own, status), &own);
  // easyClone() hands over a new object that the caller has to delete.
  EXPECT_TRUE(std::unique_ptr<tDDS>(tDDS::easyClone(own, status))->stop.get());
  EXPECT_EQ(tDDS::easyClone(other, status), nullptr);
  // Looked at before the failing cast puts its code in: the null pointer from easyClone() came
  // without one.
  EXPECT_TRUE(isClean(status));
  EXPECT_EQ(tDDS::easyCast(other, status), nullptr);
  EXPECT_TRUE(takeCode(status, -89000));
}

TEST_F(Settings, AnErrorStopsEverythingAndAWarningNothing) {
  // Below zero is an error, above zero a warning.
  for (const i32 held : {-7, 7}) {
    tDDSQenAPrimitiveSettings sent;
    tDDSQenAPrimitiveSettings received;
    sent.stop = true;
    status = tStatus2(held);
    copyByStream(sent, received);
    // With -7 the value never gets across and `stop` keeps its default of false.
    EXPECT_EQ(received.stop.get(), held > 0);
    EXPECT_EQ(sent.cloneSettings(status) != nullptr, held > 0);
    EXPECT_EQ(tDDSQenAPrimitiveSettings::easyCast(sent, status) != nullptr, held > 0);
    // The code has to come out as it went in, replaced by none of the calls.
    EXPECT_TRUE(takeCode(status, held));
  }
}

}  // namespace
}  // namespace nKTVIBR100
