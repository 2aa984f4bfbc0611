#pragma once

// A tool written in C. It stores 0xA1 at address 100, 0xB2B1 at 101 and 0xC4C3C2C1 at 103, mends the checksum, gives
// channel 1 the gain 0x812345 and the offset 0x1234, and reports what it reads back.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct tToolReport {
  uint32_t cells[3];
  uint32_t gain, offset;
  // Before the checksum was mended, and after.
  uint16_t staleChecksum, checksum;
  int32_t staleCode, code;
};

struct tToolReport runQenxTool(const char* deviceName);
struct tToolReport runLarxTool(const char* deviceName);

#ifdef __cplusplus
}
#endif
