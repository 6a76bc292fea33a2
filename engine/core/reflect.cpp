/*
 * Keeps the descriptions of component types and enumerations and uses them to reach fields and
 * operations by name at run time. Modules register through one shared Registry, which owns the
 * descriptions and hands out plain pointers to them, so registration has to come before the
 * lookups that need it. Paths are split into steps first, then either checked against the type
 * descriptions alone or walked through live Values. Reads and writes go through the getter and
 * setter stored with each field, and calls through the stored operation, each given the component
 * cast to its exact type. Problems surface as EngineError, except in the ValueTraits conversions,
 * which return a message.
 */
#include "engine/core/reflect.h"

#include <cxxabi.h>
#include <charconv>
#include <cstdlib>

#include "engine/core/concat.h"
#include "engine/core/quote.h"
#include "engine/core/scene_file.h"
#include "engine/core/world.h"

namespace sr {

// The incoming name is what typeid gives, so it is compared with the registered types' typeid
// names to find the name used in scene files. An unregistered type is demangled instead:
// N2sr8TemplateE reads as sr::Template. A null or empty name becomes "an object".
void throwEmptyRef(const char* typeName) {
  const TypeInfo* info = nullptr;
  std::string name = typeName ? typeName : "";
  for (const TypeInfo* t : Registry::instance().types()) {
    if (t->type.name() == name) info = t;
  }
  if (!info && !name.empty()) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    if (status == 0 && readable) name = readable;
    // __cxa_demangle allocates its result with malloc, so it must go back through free; on failure
    // it returns null, which free ignores.
    std::free(readable);  // NOLINT(cppcoreguidelines-no-malloc)
  }
  throw EngineError("the reference to " +
                    (info           ? info->name
                     : name.empty() ? std::string("an object")
                                    : name) +
                    " is empty (its target was destroyed or never set)");
}

// The position in names is the value, so with names Low, High the text "High" gives 1. Current
// names are tried before aliases, so a former name can't hide a current one.
std::optional<std::int64_t> EnumInfo::valueOf(std::string_view n) const {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == n) return static_cast<std::int64_t>(i);
  }
  for (const auto& [alias, value] : aliases) {
    if (alias == n) return value;
  }
  return std::nullopt;
}

std::string TypeDesc::describe() const {
  switch (kind) {
    case Kind::Bool: return "boolean";
    case Kind::Int: return "integer";
    case Kind::Float: return "number";
    case Kind::Text: return "text";
    case Kind::Enum: return enumInfo ? enumInfo->name : "enumeration";
    case Kind::Vector2: return "vector of 2";
    case Kind::Vector3: return "vector of 3";
    case Kind::Vector4: return "vector of 4";
    case Kind::Color: return "colour";
    case Kind::Object: return "object reference";
    case Kind::Component: {
      const TypeInfo* t = findTypeInfo(target);
      return "reference to " + (t ? t->name : std::string("a component"));
    }
    case Kind::Asset: return "asset reference";
    case Kind::Template: return "template reference";
    // Recurses into the element, so nested lists read as "list of list of text".
    case Kind::List: return "list of " + (element ? element->describe() : std::string("values"));
    case Kind::Record: return "record";
    case Kind::Binding: return "binding";
    case Kind::Any: return "value";
  }
  return "value";
}

// The pointer leads into the fields vector, so it holds only while that vector is not changed. A
// linear search is enough to be exact, since Binder replaces a field of the same name instead of
// adding a second.
const FieldInfo* TypeInfo::findField(std::string_view n) const {
  for (const auto& f : fields) {
    if (f.name == n) return &f;
  }
  return nullptr;
}

const OpInfo* TypeInfo::findOp(std::string_view n) const {
  for (const auto& o : ops) {
    if (o.name == n) return &o;
  }
  return nullptr;
}

// A type counts as derived from itself. Bases are compared by address, which works because a
// registered type has a single entry; only bases declared through Binder::base() are seen, not the
// C++ hierarchy as such.
bool TypeInfo::derivesFrom(const TypeInfo& other) const {
  if (this == &other) return true;
  for (const TypeInfo* b : bases) {
    if (b->derivesFrom(other)) return true;
  }
  return false;
}

Registry& Registry::instance() {
  // Built on first use, so code that registers during static initialisation finds a ready registry
  // whatever the order of the source files.
  static Registry r;
  return r;
}

namespace {
std::string describeRegistrant(const std::string& module) {
  return module.empty() ? std::string("code outside any module") : "module \"" + module + "\"";
}
}  // namespace

// Components and the by-type index point at the registered entry, so it is never
// replaced: a second registration is refused and the first one stays.
const TypeInfo& Registry::insert(std::unique_ptr<TypeInfo> info) {
  info->registrant = currentModule_;
  // Both the name and the class are checked before either map is touched, so a refused type leaves
  // no half-made entry behind.
  if (auto it = byName_.find(info->name); it != byName_.end()) {
    throw EngineError("type \"" + info->name + "\" is registered twice: first by " +
                      describeRegistrant(it->second->registrant) + ", again by " + describeRegistrant(currentModule_) +
                      " (the first registration is kept)");
  }
  if (auto it = byType_.find(info->type); it != byType_.end()) {
    throw EngineError("one class is registered under two names: \"" + it->second->name + "\" by " +
                      describeRegistrant(it->second->registrant) + " and \"" + info->name + "\" by " +
                      describeRegistrant(currentModule_) + " (the first registration is kept)");
  }
  // byName_ owns the entry and byType_ only points at it, so the raw pointer is taken before
  // ownership moves. The entry stays at the same address when the maps grow.
  const TypeInfo* raw = info.get();
  byType_[info->type] = raw;
  byName_[info->name] = std::move(info);
  return *raw;
}

void Registry::insertEnum(std::type_index type, std::unique_ptr<EnumInfo> info) {
  if (auto it = enumOwners_.find(info->name); it != enumOwners_.end() || enums_.count(type)) {
    std::string first = it != enumOwners_.end() ? it->second : std::string();
    throw EngineError("enumeration \"" + info->name + "\" is defined twice: first by " + describeRegistrant(first) +
                      ", again by " + describeRegistrant(currentModule_) + " (the first definition is kept)");
  }
  // EnumInfo has no registrant of its own, so the owning module is kept beside it for the message
  // about a second definition.
  enumOwners_[info->name] = currentModule_;
  enums_[type] = std::move(info);
}

bool Registry::registerModule(std::string_view module, ModuleRegistration fn) {
  for (const auto& [name, registration] : modules_) {
    if (name != module) continue;
    // The same name with the same function is a harmless repeat; the same name with another
    // function is a clash.
    if (registration == fn) return false;
    throw EngineError("two different modules are both called \"" + std::string(module) +
                      "\": the second one's types would be lost (give it a name of its own)");
  }
  // Recorded before fn runs, so a registration that reaches its own module again gets false
  // instead of recursing.
  modules_.emplace_back(std::string(module), fn);
  // The outer name is set aside so that one module may register another from within its own
  // function. It is put back on both the normal and the throwing path, otherwise later types would
  // be credited to the wrong module.
  std::string outer = std::move(currentModule_);
  currentModule_ = std::string(module);
  try {
    fn(*this);
  } catch (...) {
    currentModule_ = std::move(outer);
    throw;
  }
  currentModule_ = std::move(outer);
  return true;
}

const TypeInfo* Registry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

// Matches the exact class only: an unregistered class derived from a registered one gives nullptr.
const TypeInfo* Registry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const EnumInfo* Registry::findEnum(std::type_index type) const {
  auto it = enums_.find(type);
  return it == enums_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> Registry::types() const {
  std::vector<const TypeInfo*> out;
  // The map is ordered by name, so the result is sorted by name and does not depend on
  // registration order.
  for (const auto& [name, info] : byName_) out.push_back(info.get());
  return out;
}

// These two free functions let the templates in the header look types up before Registry itself is
// declared there.
const EnumInfo* findEnumInfo(std::type_index type) { return Registry::instance().findEnum(type); }
const TypeInfo* findTypeInfo(std::type_index type) { return Registry::instance().find(type); }

// --- bindings ---

void Binding::invoke(const Value* eventValue) const {
  // get() throws when the target is gone, so the rest can rely on a live object.
  SceneObject* o = target.get();
  const TypeInfo* wanted = component.empty() ? nullptr : Registry::instance().find(component);
  if (!component.empty() && !wanted) throw EngineError("unknown component type " + quote(component) + " in a binding");
  for (const auto& c : o->components()) {
    if (c->isDestroyed()) continue;
    const TypeInfo* info = Registry::instance().find(typeid(*c));
    // Looks at the component's run-time type. A named component type also accepts types derived
    // from it, and without a name every registered type qualifies.
    if (!info || (wanted && !info->derivesFrom(*wanted))) continue;
    // A component that fits but lacks the operation does not end the search; a later one may still
    // have it.
    if (const OpInfo* op = info->findOp(operation)) {
      const Value* arg = nullptr;
      // May stay null when there is neither a fixed argument nor an event value; the operation
      // then runs with a value-initialised argument, such as 0 or false.
      if (op->argument) arg = hasArgument ? &argument : eventValue;
      op->call(info->cast(c.get()), arg);
      return;
    }
  }
  throw EngineError("no operation " + quote(operation) + " on " + o->toString());
}

Value ValueTraits<Binding>::to(const Binding& b) {
  Value::Record rec;
  rec.set("target", Ref<Object>(b.target.tryGet()));
  rec.set("component", b.component);
  rec.set("operation", b.operation);
  if (b.hasArgument) rec.set("argument", b.argument);
  rec.set("hasArgument", b.hasArgument);
  return rec;
}

std::string ValueTraits<Binding>::from(const Value& v, Binding& out) {
  if (!v.isRecord()) return "expected a binding";
  const auto& rec = v.record();
  // Filled apart from out, so a rejected record leaves the caller's binding as it was. Missing
  // entries and entries of the wrong kind keep their defaults; only an empty operation is refused.
  Binding b;
  if (const Value* t = rec.find("target")) {
    if (auto* so = dynamic_cast<SceneObject*>(t->object())) b.target = so;
  }
  if (const Value* c = rec.find("component"); c && c->isText()) b.component = c->text();
  if (const Value* o = rec.find("operation"); o && o->isText()) b.operation = o->text();
  if (const Value* a = rec.find("argument")) b.argument = *a;
  if (const Value* h = rec.find("hasArgument"); h && h->isBool()) b.hasArgument = std::get<bool>(h->data);
  if (b.operation.empty()) return "a binding needs an operation";
  out = std::move(b);
  return {};
}

// --- template references ---

bool TemplateRef::live() const { return file.live() || object.live(); }

std::string TemplateRef::name() const {
  // The template file wins over the scene object when both are live, the same order as in the
  // conversion to Value.
  if (auto* t = file.tryGet()) return t->name();
  if (auto* o = object.tryGet()) return o->name();
  return "none";
}

Value ValueTraits<TemplateRef>::to(const TemplateRef& r) {
  if (auto* t = r.file.tryGet()) return Ref<Object>(t);
  if (auto* o = r.object.tryGet()) return Ref<Object>(o);
  return Ref<Object>();
}

std::string ValueTraits<TemplateRef>::from(const Value& v, TemplateRef& out) {
  // Cleared first, so out ends up empty both for a null value and after an error.
  out = TemplateRef{};
  if (v.isNull()) return {};
  if (!v.isRef()) return "expected a template";
  Object* o = v.object();
  if (!o) return {};
  if (auto* t = dynamic_cast<Template*>(o)) {
    out.file = t;
    return {};
  }
  if (auto* so = dynamic_cast<SceneObject*>(o)) {
    out.object = so;
    return {};
  }
  if (auto* c = dynamic_cast<Component*>(o)) {
    // A component stands for the object it sits on, since whole objects are what gets copied.
    out.object = &c->object();
    return {};
  }
  return "expected a template or an object";
}

// --- field paths ---

std::vector<PathStep> parseFieldPath(std::string_view path) {
  // "levelInfo[2].levelTime" becomes the name levelInfo, the index 2 and the name levelTime.
  std::vector<PathStep> steps;
  std::size_t i = 0;
  while (i < path.size()) {
    // Dots only separate, so leading, doubled and trailing ones add no step.
    if (path[i] == '.') {
      ++i;
      continue;
    }
    if (path[i] == '[') {
      auto close = path.find(']', i);
      if (close == std::string_view::npos) throw EngineError("unclosed [ in " + quote(path));
      std::size_t n = 0;
      auto sv = path.substr(i + 1, close - i - 1);
      auto [ptr, ec] = std::from_chars(sv.data(), sv.data() + sv.size(), n);
      // The whole text between the brackets must be digits: "[]" and "[-1]" fail in from_chars,
      // while "[2x]" parses 2 but stops short of the end.
      if (ec != std::errc() || ptr != sv.data() + sv.size())
        throw EngineError("bad index " + quote(sv) + " in " + quote(path));
      // The empty name marks an index step. A name step can't be empty, because it starts at a
      // character that is neither a dot nor a bracket.
      steps.push_back({"", n});
      i = close + 1;
      continue;
    }
    std::size_t end = i;
    while (end < path.size() && path[end] != '.' && path[end] != '[') ++end;
    steps.push_back({std::string(path.substr(i, end - i)), 0});
    i = end;
  }
  if (steps.empty()) throw EngineError("empty field path");
  return steps;
}

namespace {

// "levelInfo[2].levelTime" back from its steps, for messages about a prefix of a path.
std::string joinSteps(const std::vector<PathStep>& steps, std::size_t count) {
  // Joins the first count steps only: for levelInfo[2].levelTime a count of 2 gives
  // "levelInfo[2]", the part that was reached before the failing step.
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (steps[i].isIndex()) out += "[" + std::to_string(steps[i].index) + "]";
    else out += (out.empty() ? "" : ".") + steps[i].name;
  }
  return out;
}

}  // namespace

TypeDesc describeFieldPath(const TypeInfo& type, std::string_view path) {
  auto steps = parseFieldPath(path);
  const TypeInfo* current = &type;
  TypeDesc desc;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const PathStep& s = steps[i];
    if (s.isIndex()) {
      // With no instance at hand the index can't be checked against a length, only that the step
      // before it is a list. The first step has nothing before it to index.
      if (i == 0 || desc.kind != Kind::List) throw EngineError(quote(joinSteps(steps, i)) + " is not a list");
      // The field's own descriptor shares the element, which keeps it alive while desc is
      // overwritten.
      desc = *desc.element;
      continue;
    }
    if (i > 0) {
      // A name step needs a type to search: the record's description, or the registered type a
      // component reference points to. Other kinds have no fields.
      if (desc.kind == Kind::Record && desc.record) current = desc.record;
      else if (desc.kind == Kind::Component) current = findTypeInfo(desc.target);
      else current = nullptr;
      if (!current) throw EngineError(quote(joinSteps(steps, i)) + " has no fields");
    }
    const FieldInfo* f = current->findField(s.name);
    if (!f) throw EngineError((i == 0 ? type.name : current->name) + " has no field " + quote(s.name));
    desc = f->type;
  }
  return desc;
}

namespace {

const FieldInfo& fieldOf(Component& c, const std::string& name) {
  const FieldInfo* f = c.typeInfo().findField(name);
  if (!f) throw EngineError(c.typeName() + " has no field " + quote(name));
  return *f;
}

Value step(const Value& v, const PathStep& s, const std::string& where) {
  if (s.name.empty()) {
    if (!v.isList()) throw EngineError(where + " is not a list");
    if (s.index >= v.list().size())
      throw EngineError("entry " + std::to_string(s.index) + " of " + where + " is not there (it has " +
                        std::to_string(v.list().size()) + ")");
    return v.list()[s.index];
  }
  if (v.isRecord()) {
    const Value* f = v.record().find(s.name);
    if (!f) throw EngineError(where + " has no field " + quote(s.name));
    return *f;
  }
  // Following a reference to a live component is what lets a path such as TimerText.text cross
  // from one component into another.
  if (auto* c = dynamic_cast<Component*>(v.object())) {
    return fieldOf(*c, s.name).get(c->typeInfo().cast(c));
  }
  // Tested after the component case so that an unset reference is reported as empty and not as
  // lacking the field.
  if (v.isRef() && !v.object()) throw EngineError(where + " is empty");
  throw EngineError(where + " has no field " + quote(s.name));
}

// Writes value at steps[from..] inside container, returning the updated container.
Value writeInside(Value container, const std::vector<PathStep>& steps, std::size_t from, const Value& value,
                  const std::string& where) {
  // Past the last step the new value simply takes the place of the old one. Its kind is not
  // compared here; the field's setter does that later.
  if (from == steps.size()) return value;
  const PathStep& s = steps[from];
  if (s.name.empty()) {
    if (!container.isList()) throw EngineError(where + " is not a list");
    auto& list = std::get<Value::List>(container.data);
    if (s.index >= list.size())
      throw EngineError("entry " + std::to_string(s.index) + " of " + where + " is not there (it has " +
                        std::to_string(list.size()) + ")");
    // The container is a copy, so the component sees nothing until the finished value reaches its
    // setter. An index must name an existing entry; lists do not grow here.
    list[s.index] = writeInside(list[s.index], steps, from + 1, value, where + "[" + std::to_string(s.index) + "]");
    return container;
  }
  if (container.isRecord()) {
    auto& rec = std::get<Value::Record>(container.data);
    Value* f = rec.find(s.name);
    if (!f) throw EngineError(where + " has no field " + quote(s.name));
    *f = writeInside(*f, steps, from + 1, value, where + "." + s.name);
    return container;
  }
  throw EngineError(where + " has no field " + quote(s.name));
}

}  // namespace

Value readPath(Component& component, std::string_view path) {
  auto steps = parseFieldPath(path);
  // A component is not a list, so there is nothing for a leading index to apply to.
  if (steps.front().name.empty()) throw EngineError("a field path starts with a field name");
  Value v = fieldOf(component, steps.front().name).get(component.typeInfo().cast(&component));
  std::string where = steps.front().name;
  for (std::size_t i = 1; i < steps.size(); ++i) {
    v = step(v, steps[i], where);
    where += steps[i].name.empty() ? concat({"[", std::to_string(steps[i].index), "]"}) : concat({".", steps[i].name});
  }
  return v;
}

void writePath(Component& component, std::string_view path, const Value& value) {
  auto steps = parseFieldPath(path);
  if (steps.front().name.empty()) throw EngineError("a field path starts with a field name");
  // Follow component references to the component that owns the last plain stretch.
  Component* owner = &component;
  // Marks the step that names a field of owner. For TimerText.text the walk moves owner to the
  // referenced component and start to 1; for levelInfo[2].levelTime both stay where they began.
  std::size_t start = 0;
  Value v = fieldOf(*owner, steps[0].name).get(owner->typeInfo().cast(owner));
  for (std::size_t i = 1; i < steps.size(); ++i) {
    if (auto* c = dynamic_cast<Component*>(v.object()); c && !steps[i].name.empty()) {
      owner = c;
      start = i;
    }
    // The last step is not read, as it is about to be replaced; writeInside or fieldOf checks that
    // it exists.
    if (i + 1 < steps.size()) v = step(v, steps[i], steps[i].name);
  }
  const FieldInfo& f = fieldOf(*owner, steps[start].name);
  void* self = owner->typeInfo().cast(owner);
  Value top = f.get(self);
  // Rebuilds the owner's whole field around the changed part, since only complete fields have
  // setters. Writing levelInfo[2].levelTime therefore sets the full levelInfo list again.
  Value updated = writeInside(top, steps, start + 1, value, steps[start].name);
  std::string err = f.set(self, updated);
  if (!err.empty()) throw EngineError(std::string(path) + ": " + err);
}

void callOperation(Component& component, std::string_view operation, const Value* argument) {
  const OpInfo* op = component.typeInfo().findOp(operation);
  if (!op) throw EngineError(component.typeName() + " has no operation " + quote(operation));
  // Stricter than Binding::invoke, which lets a missing argument fall back to a default.
  if (op->argument && !argument)
    throw EngineError(std::string(operation) + " needs an argument (" + op->argument->describe() + ")");
  // An argument passed to an operation that takes none is dropped without an error.
  op->call(component.typeInfo().cast(&component), op->argument ? argument : nullptr);
}

}  // namespace sr
