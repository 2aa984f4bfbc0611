#include "regmap/tRegMapLarx.h"

namespace nKTVIBR100 {
namespace {

constexpr bool kNoShadow = false;
constexpr tFields kInputFields{bit(0),     bits(2, 1), bits(4, 3),   bits(6, 5),
                               bits(8, 7), bit(9),     bits(11, 10), bits(13, 12)};
constexpr u32 kStrobeRegister = 28;

// clang-format off
constexpr tRegisterRow kRows[] = {
    // index, path, access, reset value, fields, lines of the bad-field error
    // Cleared at start-up, otherwise unused
    {0, offset(0x110), kReadWrite, 0, singleBits(8), {521, 571, 0, 615, 638, 664}},
    {1, offset(0x114), kWriteOnly, 0, singleBits(8), {767, 817, 0, 861, 884, 910}},
    // DDS tuning word
    {2, offset(0x118), kWriteOnly, 0, {bits(31, 0)}, {968, 990, 0, 1012, 1028, 1047}},
    // Clock-divider control
    {3, offset(0x12C), kWriteOnly, 0,
     {bit(0), bits(2, 1), bits(6, 3), bit(7), bit(8), bit(9), bit(10), bit(11), bit(12), bit(13), bit(14),
      bits(16, 15)},
     {1161, 1227, 0, 1283, 1310, 1340}},
    // AI and AO dividers, clock routing
    {4, offset(0x130), kWriteOnly, 0,
     {bits(3, 0), bits(6, 4), bits(9, 7), bit(10), bit(11), bit(12), bit(13), bit(14), bit(15), bit(16), bit(17),
      bit(18), bit(19), bit(20), bit(21), bit(22), bit(23), bits(26, 24), bit(27), bit(28)},
     {1494, 1592, 0, 1672, 1707, 1745}},
    // Converter, trigger and overload control
    {5, offset(0x134), kReadWrite, 0x83,
     {bit(0), bit(1), bit(2), bit(3), bits(5, 4), bits(7, 6), bit(8), bit(9), bits(12, 10), bits(14, 13), bit(15),
      bit(16), bit(17), bits(19, 18)},
     {1874, 1948, 0, 2010, 2039, 2071}},
    // Analog trigger levels A and B
    {6, offset(0x138), kWriteOnly, 0xFFFFFF, {bits(23, 0)}, {2139, 2161, 0, 2184, 2200, 2219}},
    {7, offset(0x13C), kWriteOnly, 0, {bits(23, 0)}, {2278, 2300, 0, 2323, 2339, 2358}},
    // Configuration of inputs 0 to 3
    {8, offset(0x140), kReadWrite, 0, kInputFields, {2457, 2507, 0, 2551, 2574, 2600}},
    {9, offset(0x144), kReadWrite, 0, kInputFields, {2457, 2507, 0, 2551, 2574, 2600}},
    {10, offset(0x18C), kReadWrite, 0, kInputFields, {2457, 2507, 0, 2551, 2574, 2600}},
    {11, offset(0x190), kReadWrite, 0, kInputFields, {2457, 2507, 0, 2551, 2574, 2600}},
    // Overload status of inputs 0 to 3
    {12, offset(0x148), kReadOnly, 0, singleBits(3), {2662, 2692, 0, 0, 2712, 2733}},
    {13, offset(0x14C), kReadOnly, 0, singleBits(3), {2662, 2692, 0, 0, 2712, 2733}},
    {14, offset(0x194), kReadOnly, 0, singleBits(3), {2662, 2692, 0, 0, 2712, 2733}},
    {15, offset(0x198), kReadOnly, 0, singleBits(3), {2662, 2692, 0, 0, 2712, 2733}},
    // Offset of inputs 0 to 3
    {16, offset(0x150), kWriteOnly, 0, {bits(31, 0)}, {2789, 2811, 0, 2833, 2849, 2868}},
    {17, offset(0x154), kWriteOnly, 0, {bits(31, 0)}, {2789, 2811, 0, 2833, 2849, 2868}},
    {18, offset(0x19C), kWriteOnly, 0, {bits(31, 0)}, {2789, 2811, 0, 2833, 2849, 2868}},
    {19, offset(0x200), kWriteOnly, 0, {bits(31, 0)}, {2789, 2811, 0, 2833, 2849, 2868}},
    // Unused status word
    {20, offset(0x158), kReadWrite, 0, {bits(31, 0)}, {0, 0, 0, 0, 2945, 2964}, kNoShadow},
    // Output converter and interpolation control
    {21, offset(0x15C), kReadWrite, 0x107,
     {bit(0), bit(1), bit(2), bits(5, 3), bit(6), bits(8, 7), bit(9), bit(10), bit(11)},
     {3069, 3123, 0, 3170, 3194, 3221}},
    // Configuration of outputs 0 and 1
    {22, offset(0x160), kReadWrite, 0, {bit(0), bits(2, 1), bit(3), bit(4)}, {3309, 3343, 0, 3375, 3394, 3416}},
    {23, offset(0x164), kReadWrite, 0, {bit(0), bits(2, 1), bit(3), bit(4)}, {3309, 3343, 0, 3375, 3394, 3416}},
    // Unused status word
    {24, offset(0x168), kReadWrite, 0, {bits(31, 0)}, {0, 0, 0, 0, 3502, 3521}, kNoShadow},
    // Busy flags
    {25, offset(0x16C), kReadOnly, 0, singleBits(7), {3595, 3641, 0, 0, 3665, 3690}},
    // Unused
    {26, {}, kWriteOnly, 0, {}, {}, kNoShadow},
    {27, offset(0x174), kReadOnly, 0, {bits(7, 0)}, {3787, 3809, 0, 0, 3827, 3846}},
    // Strobe
    {28, offset(0x180), kWriteOnly, 0, {}, {}, kNoShadow},
    // Gain of inputs 0 to 3
    {29, offset(0x184), kWriteOnly, 0x800000, {bits(31, 0)}, {3951, 3973, 0, 3995, 4011, 4030}},
    {30, offset(0x188), kWriteOnly, 0x800000, {bits(31, 0)}, {3951, 3973, 0, 3995, 4011, 4030}},
    {31, offset(0x204), kWriteOnly, 0x800000, {bits(31, 0)}, {3951, 3973, 0, 3995, 4011, 4030}},
    {32, offset(0x208), kWriteOnly, 0x800000, {bits(31, 0)}, {3951, 3973, 0, 3995, 4011, 4030}},
    // Two temperature readings
    {33, offset(0x20C), kReadOnly, 0, {bits(9, 0), bits(19, 10)}, {4078, 4104, 0, 0, 4123, 4143}},
    // Timebase of each star line
    {34, offset(0x210), kWriteOnly, 0, singleBits(13), {4260, 4330, 0, 4389, 4417, 4448}},
    // Unused
    {35, offset(0x228), kWriteOnly, 0, {bit(0), bit(1)}, {4512, 4538, 0, 4564, 4581, 4601}},
    // Set-up words of the output converter
    {36, offset(0x264), kReadWrite, 0, {bits(31, 0)}, {4664, 4686, 0, 4708, 4724, 4743}},
    {37, offset(0x268), kReadWrite, 0, {bits(31, 0)}, {4815, 4837, 0, 4859, 4875, 4894}},
    {38, offset(0x26C), kReadWrite, 0, {bits(31, 0)}, {4966, 4988, 0, 5010, 5026, 5045}},
    {39, offset(0x270), kReadWrite, 0, {bits(31, 0)}, {5117, 5139, 0, 5161, 5177, 5196}},
    {40, offset(0x274), kReadWrite, 0, {bits(31, 0)}, {5268, 5290, 0, 5312, 5328, 5347}},
    // Serial lines: data out and clock, data in and a busy flag, selects
    {41, offset(0x178), kWriteOnly, 0, {bit(0), bit(1)}, {5420, 5446, 0, 5472, 5489, 5509}},
    {42, offset(0x17C), kReadOnly, 0, singleBits(5), {5572, 5610, 0, 0, 5632, 5655}},
    {43, offset(0x230), kWriteOnly, 0, singleBits(4), {5727, 5761, 0, 5793, 5812, 5834}},
    // Countdowns: commit, AI divider, converter reset, AO divider, lane pacing, settling
    {44, offset(0x234), kReadWrite, 0, {bits(31, 0)}, {5897, 5919, 0, 5941, 5957, 5976}},
    {45, offset(0x24C), kReadWrite, 0, {bits(31, 0)}, {6048, 6070, 0, 6092, 6108, 6127}},
    {46, offset(0x250), kReadWrite, 0, {bits(31, 0)}, {6199, 6221, 0, 6243, 6259, 6278}},
    {47, offset(0x254), kReadWrite, 0, {bits(31, 0)}, {6350, 6372, 0, 6394, 6410, 6429}},
    {48, offset(0x258), kReadWrite, 0, {bits(31, 0)}, {6501, 6523, 0, 6545, 6561, 6580}},
    {49, offset(0x25C), kReadWrite, 0, {bits(31, 0)}, {6652, 6674, 0, 6696, 6712, 6731}},
    // Unused
    {50, offset(0x260), kReadWrite, 0, {bits(31, 0)}, {6803, 6825, 0, 6847, 6863, 6882}},
    // Channel-state lanes
    {51, offset(0x22C), kReadWrite, 0, singleBits(12), {7010, 7076, 0, 7132, 7159, 7189}},
    // Gain, then offset, of outputs 0 and 1
    {52, offset(0x220), kWriteOnly, 0x800000, {bits(31, 0)}, {7256, 7278, 0, 7300, 7316, 7335}},
    {53, offset(0x224), kWriteOnly, 0x800000, {bits(31, 0)}, {7256, 7278, 0, 7300, 7316, 7335}},
    {54, offset(0x218), kWriteOnly, 0, {bits(31, 0)}, {7393, 7415, 0, 7437, 7453, 7472}},
    {55, offset(0x21C), kWriteOnly, 0, {bits(31, 0)}, {7393, 7415, 0, 7437, 7453, 7472}},
    // Divider code
    {56, offset(0x240), kWriteOnly, 0, {bits(2, 0)}, {7531, 7553, 0, 7576, 7592, 7611}},
    // Start-up pulse, board status
    {57, offset(0x238), kWriteOnly, 0x1, {bit(0)}, {7670, 7692, 0, 7715, 7731, 7750}},
    {58, offset(0x23C), kReadOnly, 0, {bit(0), bit(1)}, {7798, 7824, 0, 0, 7843, 7863}},
    // Channel-mode summary
    {59, offset(0x27C), kWriteOnly, 0, {kGap, kGap, bit(10)}, {7920, 7942, 0, 7965, 7981, 8000}},
    // Decimation
    {60, offset(0x288), kWriteOnly, 0x1, {bits(5, 0)}, {8059, 8081, 0, 8104, 8120, 8139}},
    // DDS setting
    {61, offset(0x28C), kReadWrite, 0, {bits(5, 0)}, {8203, 8225, 0, 8248, 8264, 8283}},
    // Unused
    {62, offset(0x290), kReadOnly, 0x1, {bit(0)}, {8335, 8357, 0, 0, 8375, 8394}},
};
// clang-format on

constexpr tRegisterTable kTable{
    .rows = kRows,
    .width = 32,
    .origin = {tRegMapLarx::kComponent, "tRegMapLarx"},
    .lines = {.noBus = 153, .isDirty = 54, .markDirty = 66, .clearDirty = 79, .setRouteField = 225},
};
static_assert(kTable.isSound());

}  // namespace

tRegMapLarx::tRegMapLarx(u32 deviceNumber, u32 addressSpaceArgument, tStatus2* status)
    : tRegMap(kTable, deviceNumber, addressSpaceArgument, status) {}

bool tRegMapLarx::isRegisterWritable(u32 identifier, tStatus2* status) {
  const tRegister* found = findRegister(identifier, status, 111);
  return found != nullptr && found->isWritable(status);
}

void tRegMapLarx::writeRegister(u32 identifier, tStatus2* status, bool force) {
  tRegister* found = findRegister(identifier, status, 150);
  if (found != nullptr && (force || found->isDirty())) found->flush(status, kForced);
}

void tRegMapLarx::flushAll(tStatus2* status, bool force) {
  if (!isUsable(status)) return;
  for (const tRegisterRow& row : kRows)
    writeRegister(row.index, status, force && isRegisterWritable(row.index, status));
  synchronize(status);
}

void tRegMapLarx::writeStrobe180(u32 value, tStatus2* status) {
  if (isUsable(status)) writeBoard(kRows[kStrobeRegister].path, value);
}

}  // namespace nKTVIBR100
