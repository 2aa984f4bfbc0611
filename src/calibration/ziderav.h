#pragma once

// The module's plain C functions, for tools outside the framework. Any thread may call them while the module is loaded.

#include <stdint.h>

#define ZIDERAV_C_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Maintenance of a device of this machine, known by its name in either letter case. A call holds the EEPROM or the FPGA
// updater only while it lasts, and fails if somebody else has it. It asks for no password. A failure goes to the
// diagnostics trace, and a failed read answers 0.
//
// EEPROM values are little-endian. After changing any, write the checksum, whose address is 0: a board with a wrong one
// refuses to measure once it is attached again. Reading the checksum also verifies it, and gives the call's status code
// (-200152 for a wrong one) through the pointer, which may be null.
//
// A gain or offset word stays in the FPGA until the driver next loads the channel's constants from the EEPROM.

// The Qenx family. readEEPROMChecksum answers the stored checksum even when that is wrong.
ZIDERAV_C_API void writeEEPROMU8(const char* deviceName, uint32_t address, uint8_t value);
ZIDERAV_C_API void writeEEPROMU16(const char* deviceName, uint32_t address, uint16_t value);
ZIDERAV_C_API void writeEEPROMU32(const char* deviceName, uint32_t address, uint32_t value);
ZIDERAV_C_API uint8_t readEEPROMU8(const char* deviceName, uint32_t address);
ZIDERAV_C_API uint16_t readEEPROMU16(const char* deviceName, uint32_t address);
ZIDERAV_C_API uint32_t readEEPROMU32(const char* deviceName, uint32_t address);
ZIDERAV_C_API void writeDisableEEPROM(const char* deviceName);
ZIDERAV_C_API void writeEnableEEPROM(const char* deviceName);
ZIDERAV_C_API void writeEEPROMChecksum(const char* deviceName, uint32_t checksumAddress);
ZIDERAV_C_API uint16_t readEEPROMChecksum(const char* deviceName, uint32_t checksumAddress, int32_t* statusCode);
ZIDERAV_C_API void writeGain(const char* deviceName, uint16_t channel, uint32_t word);
ZIDERAV_C_API void writeOffset(const char* deviceName, uint16_t channel, uint32_t word);
ZIDERAV_C_API uint32_t readGain(const char* deviceName, uint16_t channel);
ZIDERAV_C_API uint32_t readOffset(const char* deviceName, uint16_t channel);

// The Larx family. A write takes the low bits of its value, and always reaches the chip. A read of the addresses 44 to
// 255 answers from the driver's shadow, which may hold constants that a calibration has not stored yet.
ZIDERAV_C_API void KTLarxwriteEEPROMU8(const char* deviceName, uint32_t address, uint32_t value);
ZIDERAV_C_API void KTLarxwriteEEPROMU16(const char* deviceName, uint32_t address, uint32_t value);
ZIDERAV_C_API void KTLarxwriteEEPROMU32(const char* deviceName, uint32_t address, uint32_t value);
ZIDERAV_C_API uint8_t KTLarxreadEEPROMU8(const char* deviceName, uint32_t address);
ZIDERAV_C_API uint16_t KTLarxreadEEPROMU16(const char* deviceName, uint32_t address);
ZIDERAV_C_API uint32_t KTLarxreadEEPROMU32(const char* deviceName, uint32_t address);
ZIDERAV_C_API void KTLarxwriteDisableEEPROM(const char* deviceName);
ZIDERAV_C_API void KTLarxwriteEnableEEPROM(const char* deviceName);
ZIDERAV_C_API void KTLarxwriteEEPROMChecksum(const char* deviceName, uint32_t checksumAddress);
ZIDERAV_C_API uint16_t KTLarxreadEEPROMChecksum(const char* deviceName, uint32_t checksumAddress, int32_t* statusCode);
ZIDERAV_C_API void KTLarxwriteAIGain(const char* deviceName, uint16_t channel, uint32_t word);
ZIDERAV_C_API void KTLarxwriteAIOffset(const char* deviceName, uint16_t channel, uint32_t word);
ZIDERAV_C_API uint32_t KTLarxreadAIGain(const char* deviceName, uint16_t channel);
ZIDERAV_C_API uint32_t KTLarxreadAIOffset(const char* deviceName, uint16_t channel);

// The adjustments of an external calibration, for one thread at a time. The manager is the handle that
// initializeExternalCalibration gave. The status is an nKTZEK100::tStatus2; if it is null, a failure goes to the
// diagnostics trace. Nothing is stored until the calibration is committed.

// Either family. The reference, 4.9 to 9.1 V, is applied to every input.
ZIDERAV_C_API void OrvelVIBCalAdjustAI(void* manager, double referenceVolts, void* status);
// Larx only. The tone, 995 to 1005 Hz, is applied to input 0.
ZIDERAV_C_API void OrvelVIBCalAdjustTimebase(void* manager, double referenceHertz, void* status);
// Larx models with outputs only. At a gain of 0, -20 or -40 dB the output was set to x1 and to x2 volts, the lower
// first, and measured y1 and y2. Once one output has been adjusted, both must be, at all three gains.
ZIDERAV_C_API void OrvelVIBCalAdjustAO(void* manager, uint32_t channel, double x1, double y1, double x2, double y2,
                                       double gainInDecibels, void* status);

#ifdef __cplusplus
}
#endif
