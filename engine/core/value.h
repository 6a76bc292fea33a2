#pragma once
// A dynamic value of any field kind: what scene files, button arguments and
// scenario words turn into before they reach a component through the registry.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace sr {

struct Value {
  struct Record {
    std::vector<std::string> names;
    std::vector<Value> values;
    const Value* find(const std::string& name) const;
    Value* find(const std::string& name);
    void set(const std::string& name, Value v);
  };
  using List = std::vector<Value>;
  // Null, bool, integer, number, text, vector/colour (xyzw), object / component / asset, list, record.
  using Data = std::variant<std::monostate, bool, std::int64_t, double, std::string, Vec4, Ref<Object>, List, Record>;

  Data data;

  Value() = default;
  // Implicit on purpose: a plain value is written wherever a field value goes.
  Value(bool b) : data(b) {}                            // NOLINT(google-explicit-constructor)
  Value(int i) : data(static_cast<std::int64_t>(i)) {}  // NOLINT(google-explicit-constructor)
  Value(std::int64_t i) : data(i) {}                    // NOLINT(google-explicit-constructor)
  Value(double d) : data(d) {}                          // NOLINT(google-explicit-constructor)
  Value(float f) : data(static_cast<double>(f)) {}      // NOLINT(google-explicit-constructor)
  Value(std::string s) : data(std::move(s)) {}          // NOLINT(google-explicit-constructor)
  Value(const char* s) : data(std::string(s)) {}        // NOLINT(google-explicit-constructor)
  Value(const Vec4& v) : data(v) {}                     // NOLINT(google-explicit-constructor)
  Value(Ref<Object> r) : data(std::move(r)) {}          // NOLINT(google-explicit-constructor)
  Value(List l) : data(std::move(l)) {}                 // NOLINT(google-explicit-constructor)
  Value(Record r) : data(std::move(r)) {}               // NOLINT(google-explicit-constructor)

  bool isNull() const { return std::holds_alternative<std::monostate>(data); }
  bool isBool() const { return std::holds_alternative<bool>(data); }
  bool isInt() const { return std::holds_alternative<std::int64_t>(data); }
  bool isNumber() const { return isInt() || std::holds_alternative<double>(data); }
  bool isText() const { return std::holds_alternative<std::string>(data); }
  bool isVec() const { return std::holds_alternative<Vec4>(data); }
  bool isRef() const { return std::holds_alternative<Ref<Object>>(data); }
  bool isList() const { return std::holds_alternative<List>(data); }
  bool isRecord() const { return std::holds_alternative<Record>(data); }

  double number() const;  // int or double; 0 otherwise
  const std::string& text() const { return std::get<std::string>(data); }
  const List& list() const { return std::get<List>(data); }
  const Record& record() const { return std::get<Record>(data); }
  Object* object() const { return isRef() ? std::get<Ref<Object>>(data).tryGet() : nullptr; }

  // Short readable form for messages: 3, 0.5, "text", (1, 2, 3), Name, none, [3 items].
  std::string describe() const;
  // Name of the kind for messages: "number", "text", ...
  std::string kindName() const;
};

}  // namespace sr
