#include "tests/support/tModuleTest.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kFirst{"first", "firstFile"};
constexpr tOrigin kSecond{"second", "secondFile"};

TEST(Status, NothingReplacesAnErrorAndOnlyAnErrorReplacesAWarning) {
  const struct {
    i32 held, raised;
    bool isReplaced;
  } kCases[] = {{0, 7, true},  {0, -7, true},  {5, -7, true},   {5, 7, false},
                {5, 0, false}, {-5, 7, false}, {-5, -7, false}, {-5, 0, false}};
  for (const auto& [held, raised, isReplaced] : kCases) {
    SCOPED_TRACE(testing::Message() << raised << " onto " << held);
    tStatus2 direct;
    kFirst.raise(direct, held, 1);
    tStatus2 merged = direct;
    kSecond.raise(direct, raised, 2);
    runAnyway(merged, [code = raised](tStatus2& own) { kSecond.raise(own, code, 2); });
    for (tStatus2* status : {&direct, &merged}) {
      EXPECT_TRUE(isReplaced ? takeCode(*status, raised, kSecond, 2) : takeCode(*status, held, kFirst, 1));
    }
  }
}

TEST(Status, APlainErrorDoesNotInheritTheOriginOfTheWarningItReplaced) {
  tStatus2 status;
  kFirst.raise(status, 5, 1);
  EXPECT_EQ(status.toString(), "5 (first, firstFile:1)");
  storeCode(&status.code(), -7);
  EXPECT_EQ(status.getDescription(), nullptr);
}

}  // namespace
}  // namespace nKTVIBR100
