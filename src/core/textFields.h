#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/common.h"

namespace nKTVIBR100 {

// A password or the user's note as an EEPROM holds it: up to four UTF-16 characters, then zeros.
constexpr std::size_t kTextFieldCharacters = 4;
using tTextField = std::array<u8, (kTextFieldCharacters + 1) * sizeof(char16_t)>;

// Both end at a zero character, or after the fourth.
tTextField toTextField(std::u16string_view text);
std::u16string fromTextField(const tTextField& field);

// What the runtime writes into the two password fields: both when it formats an EEPROM, the second also at every
// external calibration. Never trace or print them.
struct tDefaultPasswords {
  std::u16string_view externalCalibration = u"ZV";
  std::u16string_view secondField = u"KZRW";
};

// For the host, once the module has loaded and before devices attach; the unload forgets them. The texts are copied.
// One that does not fit a field gives kErrorPasswordTooLong and changes neither; a call before the load gives
// kErrorNullPointer.
ZIDERAV_API void setDefaultPasswords(const tDefaultPasswords& passwords, tStatus2& status);

tTextField getDefaultPasswordField();
tTextField getDefaultSecondPasswordField();

}  // namespace nKTVIBR100
