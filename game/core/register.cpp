#include "game/core/register.h"

#include <cxxabi.h>

#include <cstdlib>

#include "game/core/singletons.h"

namespace sr::game {

std::string fullTypeName(const std::type_info& type) {
  if (const TypeInfo* info = Registry::instance().find(std::type_index(type))) return info->name;
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : type.name();
  std::free(readable);  // NOLINT(cppcoreguidelines-no-malloc)
  return name;
}

void registerCoreComponents(Registry& registry) {
  // The bases are generic; each manager registers its own type.
  registry.registerModule("core", [](Registry&) {});
}

}  // namespace sr::game
