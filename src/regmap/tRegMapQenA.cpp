#include "regmap/tRegMapQenA.h"

namespace nKTVIBR100 {
namespace {

constexpr tBadFieldLines trimLines(i32 index) {
  const i32 first = 3780 + 150 * (index - 21);
  return {first, first + 22, first + 38, first + 55, first + 71, first + 90};
}

// clang-format off
constexpr tRegisterRow kRows[] = {
    // index, path, access, reset value, fields, lines of the bad-field error
    // Analog trigger source
    {0, window(0x0200), kWriteOnly, 0, {bits(2, 0)}, {440, 462, 478, 495, 511, 530}},
    // Channels on the calibration source, and which source
    {1, window(0x5502), kWriteOnly, 0, {bits(7, 0), bit(8)}, {595, 621, 638, 658, 675, 695}},
    // Analog trigger condition
    {2, window(0x0201), kWriteOnly, 0, {bits(2, 0)}, {755, 777, 793, 810, 826, 845}},
    // Analog trigger levels A and B: the low words, then the high bytes
    {3, window(0x0202), kWriteOnly, 0, {bits(15, 0)}, {905, 927, 943, 960, 976, 995}},
    {4, window(0x0203), kWriteOnly, 0, {bits(15, 0)}, {1055, 1077, 1093, 1110, 1126, 1145}},
    {5, window(0x020C), kWriteOnly, 0, {bits(7, 0)}, {1205, 1227, 1243, 1260, 1276, 1295}},
    {6, window(0x020D), kWriteOnly, 0, {bits(7, 0)}, {1355, 1377, 1393, 1410, 1426, 1445}},
    // Routing switches
    {7, window(0x5209), kWriteOnly, 0, singleBits(13), {1565, 1635, 1663, 1716, 1744, 1775}},
    // DDS control
    {8, window(0x5200), kWriteOnly, 0, singleBits(3), {1845, 1875, 1893, 1916, 1934, 1955}},
    {9, window(0x5203), kWriteOnly, 0, {bit(0)}, {2015, 2037, 2053, 2070, 2086, 2105}},
    // Routing switch
    {10, window(0x0205), kWriteOnly, 0, {bit(0)}, {2165, 2187, 2203, 2220, 2236, 2255}},
    // Channel enables, and two more switches for each channel
    {11, window(0x0008), kWriteOnly, 0, {bits(7, 0)}, {2315, 2337, 2353, 2370, 2386, 2405}},
    {12, window(0x0002), kWriteOnly, 0, {bits(7, 0)}, {2465, 2487, 2503, 2520, 2536, 2555}},
    {13, window(0x000A), kWriteOnly, 0, {bits(7, 0)}, {2615, 2637, 2653, 2670, 2686, 2705}},
    // Analog trigger control
    {14, window(0x0206), kWriteOnly, 0, {bit(0)}, {2765, 2787, 2803, 2820, 2836, 2855}},
    // Converter mode, converter reset line
    {15, window(0x520F), kWriteOnly, 0, {bit(0)}, {2915, 2937, 2953, 2970, 2986, 3005}},
    {16, window(0x0101), kWriteOnly, 0, {bit(0)}, {3065, 3087, 3103, 3120, 3136, 3155}},
    // DDS control, and the port for its tuning word
    {17, window(0x5706), kWriteOnly, 0, {bit(0)}, {3215, 3237, 3253, 3270, 3286, 3305}},
    {18, window(0x5704), kWriteOnly, 0, {bits(7, 0)}, {3365, 3387, 3403, 3420, 3436, 3455}},
    // Board signature
    {19, window(0x0A00), kReadOnly, 0, {bits(15, 0)}, {3499, 3521, 0, 0, 3539, 3558}},
    // Overloaded channels
    {20, window(0x0D01), kReadWrite, 0, {bits(15, 0)}, {3621, 3643, 3659, 3676, 3692, 3711}},
    // Gain of channels 0 to 7: the low words, then the high bytes
    {21, window(0x5900), kWriteOnly, 0, {bits(15, 0)}, trimLines(21)},
    {22, window(0x5901), kWriteOnly, 0, {bits(15, 0)}, trimLines(22)},
    {23, window(0x5902), kWriteOnly, 0, {bits(15, 0)}, trimLines(23)},
    {24, window(0x5903), kWriteOnly, 0, {bits(15, 0)}, trimLines(24)},
    {25, window(0x5904), kWriteOnly, 0, {bits(15, 0)}, trimLines(25)},
    {26, window(0x5905), kWriteOnly, 0, {bits(15, 0)}, trimLines(26)},
    {27, window(0x5906), kWriteOnly, 0, {bits(15, 0)}, trimLines(27)},
    {28, window(0x5907), kWriteOnly, 0, {bits(15, 0)}, trimLines(28)},
    {29, window(0x5800), kWriteOnly, 0, {bits(7, 0)}, trimLines(29)},
    {30, window(0x5801), kWriteOnly, 0, {bits(7, 0)}, trimLines(30)},
    {31, window(0x5802), kWriteOnly, 0, {bits(7, 0)}, trimLines(31)},
    {32, window(0x5803), kWriteOnly, 0, {bits(7, 0)}, trimLines(32)},
    {33, window(0x5804), kWriteOnly, 0, {bits(7, 0)}, trimLines(33)},
    {34, window(0x5805), kWriteOnly, 0, {bits(7, 0)}, trimLines(34)},
    {35, window(0x5806), kWriteOnly, 0, {bits(7, 0)}, trimLines(35)},
    {36, window(0x5807), kWriteOnly, 0, {bits(7, 0)}, trimLines(36)},
    // Offset of channels 0 to 7: the low words, then the high words
    {37, window(0x5908), kWriteOnly, 0, {bits(15, 0)}, trimLines(37)},
    {38, window(0x5909), kWriteOnly, 0, {bits(15, 0)}, trimLines(38)},
    {39, window(0x590A), kWriteOnly, 0, {bits(15, 0)}, trimLines(39)},
    {40, window(0x590B), kWriteOnly, 0, {bits(15, 0)}, trimLines(40)},
    {41, window(0x590C), kWriteOnly, 0, {bits(15, 0)}, trimLines(41)},
    {42, window(0x590D), kWriteOnly, 0, {bits(15, 0)}, trimLines(42)},
    {43, window(0x590E), kWriteOnly, 0, {bits(15, 0)}, trimLines(43)},
    {44, window(0x590F), kWriteOnly, 0, {bits(15, 0)}, trimLines(44)},
    {45, window(0x5808), kWriteOnly, 0, {bits(15, 0)}, trimLines(45)},
    {46, window(0x5809), kWriteOnly, 0, {bits(15, 0)}, trimLines(46)},
    {47, window(0x580A), kWriteOnly, 0, {bits(15, 0)}, trimLines(47)},
    {48, window(0x580B), kWriteOnly, 0, {bits(15, 0)}, trimLines(48)},
    {49, window(0x580C), kWriteOnly, 0, {bits(15, 0)}, trimLines(49)},
    {50, window(0x580D), kWriteOnly, 0, {bits(15, 0)}, trimLines(50)},
    {51, window(0x580E), kWriteOnly, 0, {bits(15, 0)}, trimLines(51)},
    {52, window(0x580F), kWriteOnly, 0, {bits(15, 0)}, trimLines(52)},
    // Unused
    {53, offset(0x100), kReadWrite, 0,
     {kGap, bit(8), bit(9), bit(10), bit(11), kGap, bit(13)},
     {8605, 8643, 0, 8679, 8699, 8722}},
    {54, offset(0x110), kReadWrite, 0, {bit(0)}, {8796, 8818, 0, 8842, 8858, 8877}},
    {55, offset(0x114), kWriteOnly, 0, {bit(0)}, {8946, 8968, 0, 8992, 9008, 9027}},
    // Serial EEPROM: clock and data out, data in, chip select
    {56, window(0x0300), kWriteOnly, 0, {bit(0), bit(1)}, {9092, 9118, 9135, 9155, 9172, 9192}},
    {57, window(0x0300), kReadOnly, 0, {kGap, bit(1)}, {9236, 9258, 0, 0, 9276, 9295}},
    {58, window(0x0301), kWriteOnly, 0, {bit(0)}, {9353, 9375, 9391, 9408, 9424, 9443}},
};
// clang-format on

constexpr tRegisterTable kTable{
    .rows = kRows,
    .width = 16,
    .origin = {tRegMapQenA::kComponent, "tRegMapQenA"},
    .lines = {.noBus = 111, .isDirty = 82, .markDirty = 94, .clearDirty = 107, .setRouteField = 253},
};
static_assert(kTable.isSound());

}  // namespace

tRegMapQenA::tRegMapQenA(u32 deviceNumber, u32 addressSpaceArgument, tStatus2* status)
    : tRegMap(kTable, deviceNumber, addressSpaceArgument, status) {}

}  // namespace nKTVIBR100
