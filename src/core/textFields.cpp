/*
 * Converts between text and the fixed character field, and keeps the two default password fields
 * behind a mutex while the module is loaded. The host replaces both in one call, and the getters
 * hand out copies already in field form. Characters are stored low byte first, whatever the byte
 * order of the machine.
 */
#include "core/textFields.h"

#include <mutex>

#include "core/littleEndian.h"
#include "core/tModuleStatic.h"

namespace nKTVIBR100 {
namespace {

constexpr tOrigin kOrigin{kComponentName, "textFields"};

// What the host set lasts until the module unloads: a load after that starts from the built-in texts again.
struct tDefaults {
  std::mutex mutex;
  tTextField password = toTextField(tDefaultPasswords().externalCalibration);
  tTextField secondPassword = toTextField(tDefaultPasswords().secondField);
};

tModuleStatic<tDefaults> defaults;

template <class Byte>
std::span<Byte> characterAt(Byte* field, std::size_t index) {
  // The index counts characters, not bytes: index 3 gives bytes 6 and 7.
  return {field + index * sizeof(char16_t), sizeof(char16_t)};
}

}  // namespace

tTextField toTextField(std::u16string_view text) {
  // Without a zero character find gives npos, which min turns into 4.
  text = text.substr(0, std::min(text.find(u'\0'), kTextFieldCharacters));
  // Starts all zero, so whatever follows the text, including the fifth character, ends it.
  tTextField field{};
  for (std::size_t index = 0; index < text.size(); ++index) {
    storeLittleEndian(characterAt(field.data(), index), text[index]);
  }
  return field;
}

std::u16string fromTextField(const tTextField& field) {
  std::u16string text;
  while (text.size() < kTextFieldCharacters) {
    const auto character = fromLittleEndian<char16_t>(characterAt(field.data(), text.size()));
    if (character == 0) break;
    text += character;
  }
  return text;
}

void setDefaultPasswords(const tDefaultPasswords& passwords, tStatus2& status) {
  // Both lengths are checked before either field is stored, so a text that is too long changes
  // neither.
  if (std::max(passwords.externalCalibration.size(), passwords.secondField.size()) > kTextFieldCharacters) {
    kOrigin.raise(status, kErrorPasswordTooLong);
  }
  // Before the load there is nowhere to keep them.
  if (!defaults) kOrigin.raise(status, kErrorNullPointer);
  if (status.isFatal()) return;
  const std::lock_guard lock(defaults->mutex);
  defaults->password = toTextField(passwords.externalCalibration);
  defaults->secondPassword = toTextField(passwords.secondField);
}

tTextField getDefaultPasswordField() {
  const std::lock_guard lock(defaults->mutex);
  return defaults->password;
}

tTextField getDefaultSecondPasswordField() {
  const std::lock_guard lock(defaults->mutex);
  return defaults->secondPassword;
}

}  // namespace nKTVIBR100
