#include "tests/faults/tSweepTest.h"

#include <cstdio>

namespace nKTVIBR100 {

// A crash, or a sanitizer's report, ends the program before a trace is shown; the last line written names the step.
tSweepStep::tSweepStep(const std::string& step) : _trace(__FILE__, __LINE__, step) {
  std::fprintf(stderr, "%s\n", step.c_str());
  std::fflush(stderr);
}

}  // namespace nKTVIBR100
