#pragma once
// Enumerations that carry their value names in their one declaration:
//
//   SR_ENUM(CameraClear, Skybox, SolidColor, DepthOnly, Nothing);
//
// declares `enum class CameraClear { Skybox, SolidColor, DepthOnly, Nothing }`
// and lets `registry.defineEnum<CameraClear>()` and `sr::enumNames<CameraClear>()`
// read "CameraClear" and the names from it, so no second list can drift from
// the declaration. Values count from 0 in order (no `= N`); write it at
// namespace scope, where the registry finds it by the enumeration's type.
#include <concepts>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

struct EnumDeclaration {
  std::string_view name;    // "CameraClear"
  std::string_view values;  // "Skybox, SolidColor, DepthOnly, Nothing", as written
};

// The registry keeps index = value, so the list must be plain names.
constexpr bool isPlainEnumList(std::string_view values) {
  bool inName = false, any = false;
  for (char c : values) {
    if (c == ',') {
      if (!inName) return false;
      inName = false;
    } else if (c != ' ' && c != '\t' && c != '\n') {
      bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
      if (!word) return false;
      inName = any = true;
    }
  }
  return any;  // a trailing comma is allowed, as in the enumeration itself
}

// The names of a declaration's values, in order.
std::vector<std::string> splitEnumValues(std::string_view values);

template <class E>
concept DeclaredEnum = requires(E e) {
  { srEnumDeclaration(e) } -> std::same_as<EnumDeclaration>;
};

template <DeclaredEnum E>
std::vector<std::string> enumNames() {
  return splitEnumValues(srEnumDeclaration(E{}).values);
}

}  // namespace sr

// The opaque declaration first, so the name function can follow it and the
// caller's semicolon closes the full declaration.
#define SR_ENUM(Name, ...)                                                                  \
  enum class Name;                                                                          \
  static_assert(::sr::isPlainEnumList(#__VA_ARGS__), "SR_ENUM takes plain names, no = N");  \
  constexpr ::sr::EnumDeclaration srEnumDeclaration(Name) { return {#Name, #__VA_ARGS__}; } \
  enum class Name { __VA_ARGS__ }
