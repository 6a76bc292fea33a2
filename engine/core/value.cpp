/*
 * Gives the dynamic value its named-field lookup, its numeric reading and its text for messages. A
 * record is two parallel vectors, so a name and its value share an index, and lookups scan
 * linearly. The conversions branch on the alternative the variant currently holds and leave the
 * value unchanged.
 */
#include "engine/core/value.h"

#include "engine/core/asset.h"
#include "engine/core/concat.h"
#include "engine/core/numbers.h"
#include "engine/core/scene_object.h"

namespace sr {

const Value* Value::Record::find(const std::string& name) const {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return &values[i];
  }
  return nullptr;
}

// The pointer aims into the values vector, so a later set() that appends a field can invalidate
// it.
Value* Value::Record::find(const std::string& name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return &values[i];
  }
  return nullptr;
}

// Overwriting keeps the field's position; a new name goes last in both vectors, which must stay
// equal in length.
void Value::Record::set(const std::string& name, Value v) {
  if (Value* existing = find(name)) {
    *existing = std::move(v);
    return;
  }
  names.push_back(name);
  values.push_back(std::move(v));
}

// Integers beyond 2^53 may be rounded; text, vectors and references give 0.
double Value::number() const {
  if (auto* i = std::get_if<std::int64_t>(&data)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&data)) return *d;
  if (auto* b = std::get_if<bool>(&data)) return *b ? 1.0 : 0.0;
  return 0.0;
}

std::string Value::kindName() const {
  // The cases follow the order of alternatives in Data, so reordering that variant means
  // renumbering them here.
  switch (data.index()) {
    case 0: return "nothing";
    case 1: return "boolean";
    case 2: return "integer";
    case 3: return "number";
    case 4: return "text";
    case 5: return "vector";
    case 6: return "reference";
    case 7: return "list";
    default: return "record";
  }
}

std::string Value::describe() const {
  struct Visitor {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return formatNumber(d); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const Vec4& v) const {
      return concat({"(", formatNumber(v.x), ", ", formatNumber(v.y), ", ", formatNumber(v.z), ", ", formatNumber(v.w), ")"});
    }
    std::string operator()(const Ref<Object>& r) const {
      Object* o = r.tryGet();
      // An empty reference reads the same as a null value.
      if (!o) return "none";
      if (auto* so = dynamic_cast<SceneObject*>(o)) return so->name();
      if (auto* c = dynamic_cast<Component*>(o)) return c->name();
      if (auto* a = dynamic_cast<Asset*>(o)) return a->name();
      return o->toString();
    }
    std::string operator()(const List& l) const { return std::to_string(l.size()); }
    std::string operator()(const Record&) const { return "{record}"; }
  };
  return std::visit(Visitor{}, data);
}

}  // namespace sr
