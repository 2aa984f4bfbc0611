#pragma once

#include "platform/os/iBoard.h"
#include "platform/os/iBus.h"

class PLATFORM_API iDevice {
 public:
  static constexpr u32 kAttributeProductID = 2;
  static constexpr u32 kAttributeSlot = 10;

  virtual u32 getAttribute(u32 attribute, i32* status) = 0;

  // Each bus handed out goes back through releaseBus, which clears the pointer.
  virtual iBus* getBus(i32* status) = 0;
  virtual void releaseBus(iBus** bus, u32 flags) = 0;

  // For the DMA library; see iBoard.
  virtual void connectInputDMA(iSampleSink* sink) = 0;
  virtual void connectOutputDMA(iSampleSource* source) = 0;

 protected:
  ~iDevice() = default;
};

// Any ordinary thread may use the tree.
class PLATFORM_API iDeviceTree {
 public:
  static iDeviceTree* getDeviceTree();

  // Null, with kErrorDeviceNotFound, when nothing is plugged in under that number.
  virtual iDevice* getDevice(u32 deviceNumber, i32* status) = 0;

 protected:
  ~iDeviceTree() = default;
};

// The host's side of the tree: the board is a device for as long as this object lives, which must be longer than any
// driver or bus object uses it.
class PLATFORM_API tDeviceSlot {
 public:
  explicit tDeviceSlot(iBoard& board);
  ~tDeviceSlot();
  tDeviceSlot(const tDeviceSlot&) = delete;
  tDeviceSlot& operator=(const tDeviceSlot&) = delete;

  u32 getDeviceNumber() const { return _deviceNumber; }
  // Bus objects, mapped address spaces and interrupt attachments that have not been given back.
  u32 getOpenHandleCount() const;

 private:
  u32 _deviceNumber;
};
