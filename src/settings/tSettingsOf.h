#pragma once

#include <tuple>
#include <vector>

#include "core/tTimerIdentifier.h"
#include "platform/framework/identifiers.h"
#include "platform/framework/tPrimitiveSettings.h"

namespace nKTVIBR100 {

using nKTWUL100::iPrimitiveSettings;
using nKTWUL100::kNoPrimitiveID;
using nKTWUL100::tGeneralIdentifier;
using nKTWUL100::tSetting;

// One entry for each channel, by channel number.
using tChannelList = std::vector<u32>;

// How a setting travels: its value, then its flag. The origin is that of the settings class.
template <class T>
ZIDERAV_API void writeSetting(const tSetting<T>& setting, nKTKLM100::iObjectWriter& writer, tStatus2& status);
template <class T>
ZIDERAV_API void readSetting(tSetting<T>& setting, nKTKLM100::iObjectReader& reader, const tOrigin& origin,
                             tStatus2& status);

// A settings class declares these with SETTINGS_CLASS_MEMBERS(tFoo) and registrations.cpp defines them with
// SETTINGS_CLASS_DEFINITIONS(tFoo): a host calls them by the class's own name, so they must be the library's exported
// functions, not inline copies of its own. The assignment stays inline; only the module assigns whole settings.
// easyClone hands the host a plain pointer, as a host that calls it by name expects; the clone is the caller's.
// NOLINTBEGIN(bugprone-macro-parentheses): the argument names a class, which cannot stand in parentheses.
#define SETTINGS_CLASS_MEMBERS(T)                                                 \
  T();                                                                            \
  T(const T& other);                                                              \
  T& operator=(const T& other) = default;                                         \
  ~T() override;                                                                  \
  static void* ___CPPQMVCast(T* object, nKTKLM100::tClassID id);                  \
  static const void* ___CPPQMVCast(const T* object, nKTKLM100::tClassID id);      \
  static nKTKLM100::tClass staticGetClass(i32& status);                           \
  static const T* easyCast(const iPrimitiveSettings& settings, tStatus2& status); \
  static T* easyClone(const iPrimitiveSettings& settings, tStatus2& status)

#define SETTINGS_CLASS_DEFINITIONS(T)                                                                                  \
  T::T() = default;                                                                                                    \
  T::T(const T& other) = default;                                                                                      \
  T::~T() = default;                                                                                                   \
  void* T::___CPPQMVCast(T* object, nKTKLM100::tClassID id) { return tBroker::___CPPQMVCast(object, id); }             \
  const void* T::___CPPQMVCast(const T* object, nKTKLM100::tClassID id) { return tBroker::___CPPQMVCast(object, id); } \
  nKTKLM100::tClass T::staticGetClass(i32& status) { return tBroker::staticGetClass(status); }                         \
  const T* T::easyCast(const iPrimitiveSettings& settings, tStatus2& status) { return castOf(settings, status); }      \
  T* T::easyClone(const iPrimitiveSettings& settings, tStatus2& status) { return cloneOf(settings, status).release(); }
// NOLINTEND(bugprone-macro-parentheses)

// All that a settings class does, written once over its fields. The class itself supplies kClassName,
// kSupervisorClassName, a resourceIdentifier among its settings, and fields(), which lists them in stream order.
template <class Self>
class ZIDERAV_API tSettingsOf : public tBrokerClass<Self, nKTWUL100::tPrimitiveSettings> {
 public:
  std::string getSupervisorClassName(tStatus2& /*status*/) const override { return Self::kSupervisorClassName; }

  virtual std::unique_ptr<Self> cloneSettings(tStatus2& status) const {
    return std::unique_ptr<Self>(objectCast<Self>(clone(status.code())));
  }

  void writeExternal(nKTKLM100::iObjectWriter& writer, i32& code) const override {
    if (isFatal(code)) return;
    tStatus2 status(code);
    nKTWUL100::tPrimitiveSettings::writeExternal(writer, status.code());
    std::apply([&](const auto&... setting) { (writeSetting(setting, writer, status), ...); }, Self::fields(self()));
    storeCode(&code, status.getCode());
  }

  // After a failed read nothing more is stored, so the later settings stay as they were.
  void readExternal(nKTKLM100::iObjectReader& reader, i32& code) override {
    if (isFatal(code)) return;
    constexpr tOrigin kOrigin = originOfClass(Self::kClassName);
    tStatus2 status(code);
    nKTWUL100::tPrimitiveSettings::readExternal(reader, status.code());
    std::apply([&](auto&... setting) { (readSetting(setting, reader, kOrigin, status), ...); }, Self::fields(self()));
    storeCode(&code, status.getCode());
  }

  nKTKLM100::iCloneable* clone(i32& status) const override { return nKTKLM100::cloneOf(self(), status); }

  // Takes those of the incoming values that have been set.
  void merge(const Self& incoming) {
    const auto takeAll = [&](auto&... own) {
      std::apply([&](const auto&... other) { (own.merge(other), ...); }, Self::fields(incoming));
    };
    std::apply(takeAll, Self::fields(self()));
  }

 protected:
  using tBroker = tBrokerClass<Self, nKTWUL100::tPrimitiveSettings>;

  // Null, with kErrorBadCast, for settings of another class.
  static const Self* castOf(const iPrimitiveSettings& settings, tStatus2& status) {
    return checkedCast<Self>(&settings, status.code());
  }

  // Null, without an error, for settings of another class.
  static std::unique_ptr<Self> cloneOf(const iPrimitiveSettings& settings, tStatus2& status) {
    const Self* own = objectCast<Self>(&settings);
    return own != nullptr ? own->cloneSettings(status) : nullptr;
  }

 private:
  Self& self() { return static_cast<Self&>(*this); }
  const Self& self() const { return static_cast<const Self&>(*this); }
};

}  // namespace nKTVIBR100
