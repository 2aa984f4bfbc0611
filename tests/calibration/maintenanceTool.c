/*
 * Writes a few EEPROM cells, mends the checksum and reads them back, then does the same with a
 * gain and an offset, once through each family's maintenance functions. Both tools take the same
 * steps, and each field of the report is filled by one of the calls.
 */
#include "tests/calibration/maintenanceTool.h"

#include "calibration/ziderav.h"

struct tToolReport runQenxTool(const char* deviceName) {
  struct tToolReport report;
  writeEnableEEPROM(deviceName);
  /* The cells are written from the top down, so that a write wider than its name would spill into
     a cell already stored. */
  writeEEPROMU32(deviceName, 103, 0xC4C3C2C1);
  writeEEPROMU16(deviceName, 101, 0xB2B1);
  writeEEPROMU8(deviceName, 100, 0xA1);
  report.staleChecksum = readEEPROMChecksum(deviceName, 0, &report.staleCode);
  writeEEPROMChecksum(deviceName, 0);
  writeDisableEEPROM(deviceName);
  writeGain(deviceName, 1, 0x812345);
  writeOffset(deviceName, 1, 0x1234);

  report.checksum = readEEPROMChecksum(deviceName, 0, &report.code);
  report.cells[0] = readEEPROMU8(deviceName, 100);
  report.cells[1] = readEEPROMU16(deviceName, 101);
  report.cells[2] = readEEPROMU32(deviceName, 103);
  report.gain = readGain(deviceName, 1);
  report.offset = readOffset(deviceName, 1);
  return report;
}

struct tToolReport runLarxTool(const char* deviceName) {
  struct tToolReport report;
  KTLarxwriteEnableEEPROM(deviceName);
  KTLarxwriteEEPROMU32(deviceName, 103, 0xC4C3C2C1);
  /* The bits above the cell's width must be dropped; otherwise the 0x7777 would land on 103 and
     104. */
  KTLarxwriteEEPROMU16(deviceName, 101, 0x7777B2B1);
  KTLarxwriteEEPROMU8(deviceName, 100, 0x777777A1);
  report.staleChecksum = KTLarxreadEEPROMChecksum(deviceName, 0, &report.staleCode);
  KTLarxwriteEEPROMChecksum(deviceName, 0);
  KTLarxwriteDisableEEPROM(deviceName);
  KTLarxwriteAIGain(deviceName, 1, 0x812345);
  KTLarxwriteAIOffset(deviceName, 1, 0x1234);

  report.checksum = KTLarxreadEEPROMChecksum(deviceName, 0, &report.code);
  report.cells[0] = KTLarxreadEEPROMU8(deviceName, 100);
  report.cells[1] = KTLarxreadEEPROMU16(deviceName, 101);
  report.cells[2] = KTLarxreadEEPROMU32(deviceName, 103);
  report.gain = KTLarxreadAIGain(deviceName, 1);
  report.offset = KTLarxreadAIOffset(deviceName, 1);
  return report;
}
