/*
 * Sends load and unload reasons to the module entry point and records the order in which two
 * module statics are destroyed and rebuilt.
 */
#include "core/module.h"
#include "core/tModuleStatic.h"
#include "tests/support/tModuleTest.h"

namespace nKTVIBR100 {
namespace {

std::string history;

template <char kName>
struct tWitness {
  tWitness() { history += {'+', kName}; }
  ~tWitness() { history += {'-', kName}; }
};

tModuleStatic<tWitness<'a'>> first;
tModuleStatic<tWitness<'b'>> second;

using ModuleStatics = tModuleTest;

TEST_F(ModuleStatics, GoOnceInReverseOrderAndComeBackInOrder) {
  history.clear();
  // The thread reasons and the second kProcessDetach add nothing to history.
  for (const u32 reason : {kThreadAttach, kThreadDetach, kProcessDetach, kProcessDetach, kProcessAttach}) {
    EXPECT_TRUE(dllEntryPoint(nullptr, reason, nullptr));
  }
  EXPECT_EQ(history, "-b-a+a+b");
}

}  // namespace
}  // namespace nKTVIBR100
