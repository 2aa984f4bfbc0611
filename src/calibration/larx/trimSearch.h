#pragma once

#include <functional>

#include "caps/tCaps.h"

namespace nKTVIBR100 {

// A higher trim speeds the clock up, and so lowers the frequency that the applied tone seems to have.
struct tTrimProbe {
  std::function<void(u32 trim)> setTrim;
  std::function<f64()> measure;

  f64 measureWith(u32 trim) const {
    setTrim(trim);
    return measure();
  }
};

// Finds, sets and answers the trim with which the tone reads closest to its true frequency. The probe reports its
// failures to the same status.
u32 findTrim(const nKTVIBCAPS100::tTimebaseCalibrationCaps& record, f64 target, const tTrimProbe& probe,
             tStatus2& status);

}  // namespace nKTVIBR100
