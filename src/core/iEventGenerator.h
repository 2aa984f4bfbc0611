#pragma once

#include "core/common.h"

namespace nKTVIBR100 {

// Turns a board's interrupt into calls of observers. The class of an observer specification says which event it wants.
class iEventGenerator {
 public:
  virtual ~iEventGenerator() = default;
  virtual void addObserver(tObject* specification, tStatus2& status) = 0;
  virtual void removeObserver(tObject* specification, tStatus2& status) = 0;
};

// No more than a name that hosts can look up.
class ZIDERAV_API iEventGeneratorSupervisor : public tBrokerClass<iEventGeneratorSupervisor> {
 public:
  static constexpr const char* kClassName = "nKTVIBR100::iEventGeneratorSupervisor";

 protected:
  iEventGeneratorSupervisor() = default;
};

}  // namespace nKTVIBR100
