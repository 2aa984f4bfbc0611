/*
 * Links each static object into a list from its constructor, so that constructAll can run forwards
 * through it and destroyAll backwards.
 */
#include "core/tModuleStatic.h"

namespace nKTVIBR100 {
namespace {

constinit tModuleStaticList* first = nullptr;
constinit tModuleStaticList* last = nullptr;
constinit bool areConstructed = false;

}  // namespace

tModuleStaticList::tModuleStaticList() : _previous(last) {
  (last != nullptr ? last->_next : first) = this;
  last = this;
}

void tModuleStaticList::constructAll() {
  // The flag makes a repeated call harmless, as does its counterpart in destroyAll.
  if (std::exchange(areConstructed, true)) return;
  for (tModuleStaticList* each = first; each != nullptr; each = each->_next) each->construct();
}

void tModuleStaticList::destroyAll() {
  if (!std::exchange(areConstructed, false)) return;
  for (tModuleStaticList* each = last; each != nullptr; each = each->_previous) each->destroy();
}

}  // namespace nKTVIBR100
