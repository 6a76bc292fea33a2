#pragma once
// The one registry of component types, their fields and their operations.
// Each component class lists what it offers in a single static bind():
//
//   static void bind(sr::Binder<Siren>& b) {
//     b.field("volume", &Siren::volume).field("lights", &Siren::lights);
//     b.op("Toggle", &Siren::Toggle).op("SetLevel", &Siren::SetLevel);
//   }
//   registry.add<Siren>("Siren");
//
// Scene files, button bindings, scheduled calls, named messages and scenario
// words all go through here, so every name is checked when a scene loads.
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/concat.h"
#include "engine/core/enum.h"
#include "engine/core/error.h"
#include "engine/core/numbers.h"
#include "engine/core/quote.h"
#include "engine/core/value.h"

namespace sr {

enum class Kind {
  Bool,
  Int,
  Float,
  Text,
  Enum,
  Vector2,
  Vector3,
  Vector4,
  Color,
  Object,
  Component,
  Asset,
  Template,
  List,
  Record,
  Binding,
  Any
};

struct TypeInfo;
struct EnumInfo {
  std::string name;
  std::vector<std::string> names;  // index = value
  // Former names that content still uses; read, never written.
  std::vector<std::pair<std::string, std::int64_t>> aliases;
  std::optional<std::int64_t> valueOf(std::string_view n) const;
};

struct TypeDesc {
  TypeDesc(Kind k = Kind::Any) : kind(k) {}  // NOLINT(google-explicit-constructor)
  Kind kind = Kind::Any;
  std::type_index target = typeid(void);       // referenced C++ type for Component / Asset refs
  std::shared_ptr<const TypeDesc> element;     // List
  const TypeInfo* record = nullptr;            // Record
  const EnumInfo* enumInfo = nullptr;          // Enum
  std::function<bool(const Object*)> accepts;  // Component / Asset refs: is it of the referenced type
  // Readable name: "float", "list of text", "reference to AudioSource", ...
  std::string describe() const;
};

struct FieldInfo {
  std::string name;
  TypeDesc type;
  std::function<Value(const void* self)> get;
  // Returns an empty string on success, else what is wrong with the value.
  std::function<std::string(void* self, const Value& v)> set;
};

struct OpInfo {
  std::string name;
  std::optional<TypeDesc> argument;  // none: the operation takes no argument
  std::function<void(void* self, const Value* arg)> call;
};

struct TypeInfo {
  std::string name;
  std::string registrant;  // the module whose registration added it ("" outside any module)
  std::type_index type = typeid(void);
  bool isComponent = false;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::vector<const TypeInfo*> bases;
  std::function<std::shared_ptr<Component>()> create;  // empty for abstract types and records
  std::function<void*(Component*)> cast;               // Component* to the exact type, as void*
  std::function<bool(const Component*)> isInstance;    // this type or derived
  // Which per-frame hooks the type overrides; the frame walks only those lists.
  bool hasUpdate = true, hasLateUpdate = true, hasFixedStep = true;
  // The hooks of exactly this type, called without the virtual table: the
  // frame walk then reads nothing of a component whose hook is empty.
  using Hook = void (*)(Component*);
  Hook update = nullptr, lateUpdate = nullptr, fixedStep = nullptr;

  const FieldInfo* findField(std::string_view n) const;
  const OpInfo* findOp(std::string_view n) const;
  bool derivesFrom(const TypeInfo& other) const;
};

// Button bindings and other persistent calls: an operation on a target
// object, with an optional argument, checked when the scene loads.
struct Binding {
  Ref<SceneObject> target;
  std::string component;  // type name; empty: the first component that has the operation
  std::string operation;
  Value argument;
  bool hasArgument = false;
  // Runs the bound operation; throws EngineError when the target is gone.
  // An operation with an argument gets the fixed argument when the binding
  // has one, else the event's value (a toggle's state, a slider's value),
  // else the argument kind's default.
  void invoke(const Value* eventValue = nullptr) const;
};

// A template to spawn from: a template file or a scene object to copy.
class Template;
struct TemplateRef {
  Ref<Template> file;
  Ref<SceneObject> object;
  bool live() const;
  explicit operator bool() const { return live(); }
  std::string name() const;
};

// ---------------------------------------------------------------------------
// Conversions between C++ field types and Value.

template <class T, class = void>
struct ValueTraits;  // an unsupported field type fails to compile here

template <class T>
concept HasBind = requires {
  &T::bind;
};

const EnumInfo* findEnumInfo(std::type_index type);
const TypeInfo* findTypeInfo(std::type_index type);
template <class R>
const TypeInfo& recordInfo();

template <>
struct ValueTraits<bool> {
  static TypeDesc desc() { return {Kind::Bool}; }
  static Value to(bool b) { return b; }
  static std::string from(const Value& v, bool& out) {
    if (v.isBool()) {
      out = std::get<bool>(v.data);
      return {};
    }
    if (v.isInt() && (v.number() == 0 || v.number() == 1)) {
      out = v.number() != 0;
      return {};
    }
    return "expected true or false, got " + v.kindName();
  }
};

template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static TypeDesc desc() { return {Kind::Int}; }
  static Value to(T i) { return static_cast<std::int64_t>(i); }
  static std::string from(const Value& v, T& out) {
    if (v.isInt()) {
      auto n = narrowInteger<T>(std::get<std::int64_t>(v.data));
      if (!n) return std::to_string(std::get<std::int64_t>(v.data)) + " is out of range (" + rangeText<T>() + ")";
      out = *n;
      return {};
    }
    if (std::holds_alternative<double>(v.data)) {
      double d = std::get<double>(v.data);
      if (auto n = wholeNumberAs<T>(d)) {
        out = *n;
        return {};
      }
      if (std::isfinite(d) && d == std::floor(d)) return v.describe() + " is out of range (" + rangeText<T>() + ")";
      return "expected a whole number, got " + v.describe();
    }
    return "expected an integer, got " + v.kindName();
  }
};

template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static TypeDesc desc() { return {Kind::Float}; }
  static Value to(T f) { return static_cast<double>(f); }
  static std::string from(const Value& v, T& out) {
    if (!v.isNumber()) return "expected a number, got " + v.kindName();
    double d = v.number();
    if constexpr (std::is_same_v<T, float>) {
      auto f = floatInRange(d);
      if (!f) return v.describe() + " is out of range for a number field";
      out = *f;
    } else {
      if (!std::isfinite(d)) return "expected a finite number, got " + v.describe();
      out = static_cast<T>(d);
    }
    return {};
  }
};

template <>
struct ValueTraits<std::string> {
  static TypeDesc desc() { return {Kind::Text}; }
  static Value to(const std::string& s) { return s; }
  static std::string from(const Value& v, std::string& out) {
    if (v.isText()) {
      out = v.text();
      return {};
    }
    return "expected text, got " + v.kindName();
  }
};

template <class E>
struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static TypeDesc desc() {
    TypeDesc d{Kind::Enum};
    d.enumInfo = findEnumInfo(typeid(E));
    if (!d.enumInfo) throw EngineError(std::string("enumeration used before defineEnum: ") + typeid(E).name());
    return d;
  }
  static Value to(E e) { return static_cast<std::int64_t>(e); }
  static std::string from(const Value& v, E& out) {
    const EnumInfo* info = findEnumInfo(typeid(E));
    if (v.isText()) {
      auto n = info ? info->valueOf(v.text()) : std::nullopt;
      if (!n) return "unknown value " + quote(v.text()) + " of " + (info ? info->name : std::string("enumeration"));
      out = static_cast<E>(*n);
      return {};
    }
    if (v.isInt()) {
      auto n = std::get<std::int64_t>(v.data);
      if (info && (n < 0 || n >= static_cast<std::int64_t>(info->names.size())))
        return "value " + std::to_string(n) + " is out of range for " + info->name;
      out = static_cast<E>(n);
      return {};
    }
    return "expected a name of " + (info ? info->name : std::string("enumeration")) + ", got " + v.kindName();
  }
};

template <int N>
struct VecTraits {
  static TypeDesc desc() { return {N == 2 ? Kind::Vector2 : N == 3 ? Kind::Vector3 : Kind::Vector4}; }
  static std::string check(const Value& v) {
    if (!v.isVec()) return concat({"expected a vector of ", std::to_string(N), " numbers, got ", v.kindName()});
    return {};
  }
};
template <>
struct ValueTraits<Vec2> {
  static TypeDesc desc() { return VecTraits<2>::desc(); }
  static Value to(const Vec2& v) { return Vec4(v, 0, 0); }
  static std::string from(const Value& v, Vec2& out) {
    auto e = VecTraits<2>::check(v);
    if (e.empty()) out = Vec2(std::get<Vec4>(v.data));
    return e;
  }
};
template <>
struct ValueTraits<Vec3> {
  static TypeDesc desc() { return VecTraits<3>::desc(); }
  static Value to(const Vec3& v) { return Vec4(v, 0); }
  static std::string from(const Value& v, Vec3& out) {
    auto e = VecTraits<3>::check(v);
    if (e.empty()) out = Vec3(std::get<Vec4>(v.data));
    return e;
  }
};
template <>
struct ValueTraits<Vec4> {
  static TypeDesc desc() { return VecTraits<4>::desc(); }
  static Value to(const Vec4& v) { return v; }
  static std::string from(const Value& v, Vec4& out) {
    auto e = VecTraits<4>::check(v);
    if (e.empty()) out = std::get<Vec4>(v.data);
    return e;
  }
};
// Quaternions read and write as (x, y, z, w); a written one is normalised
// (the zero vector stands for the identity).
template <>
struct ValueTraits<Quat> {
  static TypeDesc desc() { return VecTraits<4>::desc(); }
  static Value to(const Quat& q) { return Vec4(q.x, q.y, q.z, q.w); }
  static std::string from(const Value& v, Quat& out) {
    auto e = VecTraits<4>::check(v);
    if (!e.empty()) return e;
    Vec4 c = std::get<Vec4>(v.data);
    Quat q(c.w, c.x, c.y, c.z);
    float len = glm::length(q);
    out = len > 1e-8f ? q / len : Quat(1.0f, 0.0f, 0.0f, 0.0f);
    return {};
  }
};
template <>
struct ValueTraits<Color> {
  static TypeDesc desc() { return {Kind::Color}; }
  static Value to(const Color& c) { return c.toVec4(); }
  static std::string from(const Value& v, Color& out) {
    if (!v.isVec()) return "expected a colour, got " + v.kindName();
    out = Color::fromVec4(std::get<Vec4>(v.data));
    return {};
  }
};

// References to objects, components, assets.
template <class T>
struct ValueTraits<Ref<T>> {
  static TypeDesc desc() {
    TypeDesc d;
    if constexpr (std::is_base_of_v<Template, T>) d.kind = Kind::Template;
    else if constexpr (std::is_base_of_v<Component, T>) d.kind = Kind::Component;
    else if constexpr (std::is_base_of_v<Asset, T>) d.kind = Kind::Asset;
    else d.kind = Kind::Object;
    d.target = typeid(T);
    d.accepts = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
    return d;
  }
  static Value to(const Ref<T>& r) { return Ref<Object>(static_cast<Object*>(r.tryGet())); }
  static std::string from(const Value& v, Ref<T>& out) {
    if (v.isNull()) {
      out.reset();
      return {};
    }
    if (!v.isRef()) return "expected a reference, got " + v.kindName();
    Object* o = v.object();
    if (!o) {
      out.reset();
      return {};
    }
    if (auto* t = dynamic_cast<T*>(o)) {
      out.reset(t);
      return {};
    }
    if constexpr (std::is_base_of_v<Component, T>) {
      // An object stands for its first component of the wanted type.
      if (auto* so = dynamic_cast<SceneObject*>(o)) {
        if (auto* t = so->getComponent<T>()) {
          out.reset(t);
          return {};
        }
        return "object " + quote(so->name()) + " has no component of the referenced type";
      }
      if (auto* c = dynamic_cast<Component*>(o)) {
        if (auto* t = c->object().getComponent<T>()) {
          out.reset(t);
          return {};
        }
      }
    }
    if constexpr (std::is_same_v<T, SceneObject>) {
      if (auto* c = dynamic_cast<Component*>(o)) {
        out.reset(&c->object());
        return {};
      }
    }
    return "reference of the wrong kind: " + o->toString();
  }
};

template <>
struct ValueTraits<TemplateRef> {
  static TypeDesc desc() { return {Kind::Template}; }
  static Value to(const TemplateRef& r);
  static std::string from(const Value& v, TemplateRef& out);
};

template <>
struct ValueTraits<Binding> {
  static TypeDesc desc() { return {Kind::Binding}; }
  static Value to(const Binding& b);
  static std::string from(const Value& v, Binding& out);
};

template <class E>
struct ValueTraits<std::vector<E>> {
  static TypeDesc desc() {
    TypeDesc d{Kind::List};
    d.element = std::make_shared<TypeDesc>(ValueTraits<E>::desc());
    return d;
  }
  static Value to(const std::vector<E>& list) {
    Value::List out;
    out.reserve(list.size());
    for (const auto& e : list) out.push_back(ValueTraits<E>::to(e));
    return out;
  }
  static std::string from(const Value& v, std::vector<E>& out) {
    if (!v.isList()) return "expected a list, got " + v.kindName();
    std::vector<E> result;
    result.reserve(v.list().size());
    for (std::size_t i = 0; i < v.list().size(); ++i) {
      E e{};
      std::string err = ValueTraits<E>::from(v.list()[i], e);
      if (!err.empty()) return concat({"[", std::to_string(i), "]: ", err});
      result.push_back(std::move(e));
    }
    out = std::move(result);
    return {};
  }
};

// Plain records with their own bind().
template <class R>
struct ValueTraits<R, std::enable_if_t<std::is_class_v<R> && HasBind<R> && !std::is_base_of_v<Component, R>>> {
  static TypeDesc desc() {
    TypeDesc d{Kind::Record};
    d.record = &recordInfo<R>();
    return d;
  }
  static Value to(const R& r);
  static std::string from(const Value& v, R& out);
};

// ---------------------------------------------------------------------------

template <class T>
class Binder {
 public:
  explicit Binder(TypeInfo& info) : info_(info) {}

  // A data field, read and written directly.
  template <class M, class C>
  requires std::is_base_of_v<C, T> Binder& field(std::string name, M C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = ValueTraits<M>::desc();
    f.get = [member](const void* self) { return ValueTraits<M>::to(static_cast<const T*>(self)->*member); };
    f.set = [member](void* self, const Value& v) { return ValueTraits<M>::from(v, static_cast<T*>(self)->*member); };
    add(std::move(f));
    return *this;
  }

  // A field the scene data may not set: private state, readable by scenarios and inspectors.
  template <class M, class C>
  requires std::is_base_of_v<C, T> Binder& readOnly(std::string name, M C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = ValueTraits<M>::desc();
    f.get = [member](const void* self) { return ValueTraits<M>::to(static_cast<const T*>(self)->*member); };
    f.set = [](void*, const Value&) { return std::string("the field is read-only"); };
    add(std::move(f));
    return *this;
  }

  // Read-only state behind a getter (a static shared by every instance, a computed value).
  template <class M, class G>
  Binder& readOnlyProperty(std::string name, G getter) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = ValueTraits<M>::desc();
    f.get = [getter](const void* self) { return ValueTraits<M>::to((static_cast<const T*>(self)->*getter)()); };
    f.set = [](void*, const Value&) { return std::string("the field is read-only"); };
    add(std::move(f));
    return *this;
  }

  // A field behind a getter and a setter.
  template <class M, class G, class S>
  Binder& property(std::string name, G getter, S setter) {
    FieldInfo f;
    f.name = std::move(name);
    f.type = ValueTraits<M>::desc();
    f.get = [getter](const void* self) { return ValueTraits<M>::to((static_cast<const T*>(self)->*getter)()); };
    f.set = [setter](void* self, const Value& v) {
      M m{};
      std::string err = ValueTraits<M>::from(v, m);
      if (err.empty()) (static_cast<T*>(self)->*setter)(m);
      return err;
    };
    add(std::move(f));
    return *this;
  }

  // An operation with no argument.
  template <class R, class C>
  requires std::is_base_of_v<C, T> Binder& op(std::string name, R (C::*fn)()) {
    OpInfo o;
    o.name = std::move(name);
    o.call = [fn](void* self, const Value*) { (static_cast<T*>(self)->*fn)(); };
    addOp(std::move(o));
    return *this;
  }

  // An operation with one argument.
  template <class R, class C, class A>
  requires std::is_base_of_v<C, T> Binder& op(std::string name, R (C::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    OpInfo o;
    o.name = std::move(name);
    o.argument = ValueTraits<Arg>::desc();
    std::string opName = o.name;
    o.call = [fn, opName](void* self, const Value* arg) {
      Arg a{};
      if (arg) {
        std::string err = ValueTraits<Arg>::from(*arg, a);
        if (!err.empty()) throw EngineError("argument of " + opName + ": " + err);
      }
      (static_cast<T*>(self)->*fn)(a);
    };
    addOp(std::move(o));
    return *this;
  }

  // Takes over the fields and operations of a registered base type.
  template <class B>
  requires std::is_base_of_v<B, T> Binder& base() {
    const TypeInfo* b = findTypeInfo(typeid(B));
    if (!b) throw EngineError(concat({"base type registered after its derived type: ", typeid(B).name()}));
    info_.bases.push_back(b);
    for (const FieldInfo& bf : b->fields) {
      FieldInfo f = bf;
      f.get = [g = bf.get](const void* self) { return g(static_cast<const B*>(static_cast<const T*>(self))); };
      f.set = [s = bf.set](void* self, const Value& v) { return s(static_cast<B*>(static_cast<T*>(self)), v); };
      add(std::move(f));
    }
    for (const OpInfo& bo : b->ops) {
      OpInfo o = bo;
      o.call = [c = bo.call](void* self, const Value* arg) { c(static_cast<B*>(static_cast<T*>(self)), arg); };
      addOp(std::move(o));
    }
    return *this;
  }

 private:
  void add(FieldInfo f) {
    for (auto& existing : info_.fields) {
      if (existing.name == f.name) {
        existing = std::move(f);
        return;
      }
    }
    info_.fields.push_back(std::move(f));
  }
  void addOp(OpInfo o) {
    for (auto& existing : info_.ops) {
      if (existing.name == o.name) {
        existing = std::move(o);
        return;
      }
    }
    info_.ops.push_back(std::move(o));
  }
  TypeInfo& info_;
};

class Registry {
 public:
  static Registry& instance();

  template <class T>
  const TypeInfo& add(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    info->isComponent = std::is_base_of_v<Component, T>;
    if constexpr (std::is_base_of_v<Component, T>) {
      if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info->create = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
      }
      info->cast = [](Component* c) { return static_cast<void*>(static_cast<T*>(c)); };
      info->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
      // &T::hook names the class that declared it, so an inherited hook has Component's type.
      info->hasUpdate = !std::is_same_v<decltype(&T::onUpdate), void (Component::*)()>;
      info->hasLateUpdate = !std::is_same_v<decltype(&T::onLateUpdate), void (Component::*)()>;
      info->hasFixedStep = !std::is_same_v<decltype(&T::onFixedStep), void (Component::*)()>;
      // Only for objects whose type is exactly T (the world looks them up by typeid).
      if constexpr (!std::is_abstract_v<T>) {
        info->update = [](Component* c) { static_cast<T*>(c)->T::onUpdate(); };
        info->lateUpdate = [](Component* c) { static_cast<T*>(c)->T::onLateUpdate(); };
        info->fixedStep = [](Component* c) { static_cast<T*>(c)->T::onFixedStep(); };
      }
    }
    Binder<T> binder(*info);
    // A derived type that does not declare its own bind() registers no fields of its own.
    if constexpr (requires(Binder<T> & b) { T::bind(b); }) T::bind(binder);
    return insert(std::move(info));
  }

  // An enumeration declared with SR_ENUM, under its declared name and value
  // names. Define before any type that uses it. `aliases` are former names
  // that scene files may still use. A second definition of a name or of an
  // enumeration type is refused like a second add().
  template <DeclaredEnum E>
  void defineEnum(std::initializer_list<std::pair<std::string_view, E>> aliases = {}) {
    EnumDeclaration d = srEnumDeclaration(E{});
    auto info = std::make_unique<EnumInfo>();
    info->name = std::string(d.name);
    info->names = splitEnumValues(d.values);
    for (const auto& [alias, value] : aliases) info->aliases.emplace_back(alias, static_cast<std::int64_t>(value));
    insertEnum(typeid(E), std::move(info));
  }

  // Runs a module's registration once per registry; every type and enumeration it adds
  // is credited to that module, so a name registered twice is reported with both.
  // Returns false when the module had already been registered; a different
  // registration under a name already taken is an error naming both, since
  // skipping it would silently lose every type it adds.
  using ModuleRegistration = void (*)(Registry&);
  bool registerModule(std::string_view module, ModuleRegistration fn);
  const std::string& currentModule() const { return currentModule_; }

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  const EnumInfo* findEnum(std::type_index type) const;
  std::vector<const TypeInfo*> types() const;

 private:
  const TypeInfo& insert(std::unique_ptr<TypeInfo> info);
  void insertEnum(std::type_index type, std::unique_ptr<EnumInfo> info);
  std::string currentModule_;
  std::vector<std::pair<std::string, ModuleRegistration>> modules_;
  std::map<std::string, std::string, std::less<>> enumOwners_;  // enumeration name -> module
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::map<std::type_index, const TypeInfo*> byType_;
  std::map<std::type_index, std::unique_ptr<EnumInfo>> enums_;
};

template <class R>
const TypeInfo& recordInfo() {
  static const TypeInfo info = [] {
    TypeInfo i;
    i.name = typeid(R).name();
    i.type = typeid(R);
    Binder<R> b(i);
    R::bind(b);
    return i;
  }();
  return info;
}

template <class R>
Value ValueTraits<R, std::enable_if_t<std::is_class_v<R> && HasBind<R> && !std::is_base_of_v<Component, R>>>::to(
    const R& r) {
  Value::Record rec;
  for (const FieldInfo& f : recordInfo<R>().fields) {
    rec.names.push_back(f.name);
    rec.values.push_back(f.get(&r));
  }
  return rec;
}

template <class R>
std::string
ValueTraits<R, std::enable_if_t<std::is_class_v<R> && HasBind<R> && !std::is_base_of_v<Component, R>>>::from(
    const Value& v, R& out) {
  if (!v.isRecord()) return "expected a record, got " + v.kindName();
  const TypeInfo& info = recordInfo<R>();
  const Value::Record& rec = v.record();
  for (std::size_t i = 0; i < rec.names.size(); ++i) {
    const FieldInfo* f = info.findField(rec.names[i]);
    if (!f) return "unknown field " + quote(rec.names[i]);
    std::string err = f->set(&out, rec.values[i]);
    if (!err.empty()) return rec.names[i] + ": " + err;
  }
  return {};
}

// --- reading and writing fields by name, for scenario words and inspectors ---

// One step of a field path: a field name, or an index into a list.
struct PathStep {
  std::string name;  // empty for an index step
  std::size_t index = 0;
  bool isIndex() const { return name.empty(); }
};
// Splits "levelInfo[2].levelTime" into its steps; throws EngineError for an
// unclosed [, a bad index or an empty path.
std::vector<PathStep> parseFieldPath(std::string_view path);
// The declared kind at the end of a field path of a type, checked without an
// instance (a scenario line before it runs). Throws EngineError naming the
// step that does not exist.
TypeDesc describeFieldPath(const TypeInfo& type, std::string_view path);

// Reads a field path such as "levelInfo[2].levelTime" or "TimerText.text" on a component.
// Throws EngineError naming what is wrong.
Value readPath(Component& component, std::string_view path);
// Writes a field path (the last step must be a field of a component or record).
void writePath(Component& component, std::string_view path, const Value& value);
// Calls an operation by name; throws EngineError for an unknown name or a bad argument.
void callOperation(Component& component, std::string_view operation, const Value* argument);

}  // namespace sr
