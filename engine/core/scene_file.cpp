/*
 * Turns the JSON text of scenes and templates into trees of objects that no world holds yet,
 * clones such trees, and finds the scenes and templates of a content folder. Text is parsed into a
 * SceneDocument, and a Builder walks its "objects" twice, making objects and components first and
 * setting component fields second. A "template" key starts a nested Builder that shares the object
 * count and the chain of open templates. Problems become LoadIssue entries, and a bad key or
 * component does not stop the rest. Templates must be in Assets, where SceneLibrary::open puts
 * them, before anything that names them is built.
 */
#include "engine/core/scene_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <unordered_map>

#include "engine/core/file_text.h"
#include "engine/core/json_values.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/quote.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_access.h"

namespace sr {

using nlohmann::json;

// Empty parts are left out, so an issue with an object and a field but no component reads like:
// a.json: object "Door", field "tag": must be text. With no parts set it is just the file and the
// message.
std::string LoadIssue::text() const {
  std::string out = file;
  std::string where;
  auto add = [&](const char* label, const std::string& v) {
    if (v.empty()) return;
    if (!where.empty()) where += ", ";
    where += std::string(label) + " " + quote(v);
  };
  add("object", object);
  add("component", component);
  add("field", field);
  if (!where.empty()) out += ": " + where;
  return out + ": " + message;
}

namespace {

// Bounds two recursions separately: objects inside objects, and lists or records inside a field's
// value. Without it a deeply nested file could exhaust the stack.
constexpr int kMaxDepth = 64;
// A bound on what templates that include each other many times can multiply into.
constexpr std::size_t kMaxObjects = 200000;

std::string lineColumn(std::string_view text, std::size_t byte) {
  std::size_t line = 1, col = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// JSON numbers beyond double range stop the parser; such a number is turned
// into a marked text before parsing, so that it is one bad field like any other.
const std::string kOutOfRangeMark = std::string(1, '\0') + "out of range:";

// Looser than the JSON grammar: a malformed run such as 1-2 is taken as one token, and since
// strtod reads a finite 1 from it, it stays in the text for the parser to reject.
bool isNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// Returns the text with every number that overflows a double replaced by a
// marked string; empty when there is none (the usual case, no copy made).
std::string markOutOfRangeNumbers(std::string_view text) {
  std::string out;
  // End of the part of text already carried over to out. A replaced number ends at 1 or later, so
  // 0 after the loop means nothing was replaced.
  std::size_t copied = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Steps over the escaped character, so that \" does not end the string and digits inside
      // strings are not taken for numbers.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    if (!((c >= '0' && c <= '9') || c == '-')) continue;
    std::size_t end = i;
    while (end < text.size() && isNumberChar(text[end])) ++end;
    // strtod needs a terminated string, which a view into the text is not, hence the copy.
    // Overflow gives infinity; a number too small for a double gives a finite value near zero and
    // is left as it is.
    std::string token(text.substr(i, end - i));
    double d = std::strtod(token.c_str(), nullptr);
    if (!std::isfinite(d)) {
      // For {"x":1e400} the number starts at 5 and ends at 10: the first five bytes go out, then
      // the marked string, and the closing brace follows after the loop.
      out.append(text.substr(copied, i - copied));
      // The NUL is written as an escape because JSON forbids raw control characters in strings;
      // the parser decodes it to the byte that kOutOfRangeMark begins with.
      out += "\"\\u0000out of range:" + token + "\"";
      copied = end;
    }
    // The loop's own ++i then lands on end. The first character is itself a number character, so
    // end is at least i + 1 and the scan moves forward.
    i = end - 1;
  }
  if (copied == 0) return {};
  out.append(text.substr(copied));
  return out;
}

// A number the parser could not hold: "the number 1e400 is out of range".
bool outOfRange(const json& v, std::string& err) {
  // To the parser a marked number is ordinary text. Code that accepts a string has to ask here
  // first, or the mark would end up in a name or a tag.
  if (!v.is_string()) return false;
  const auto& s = v.get_ref<const std::string&>();
  if (s.rfind(kOutOfRangeMark, 0) != 0) return false;
  err = "the number " + excerpt(std::string_view(s).substr(kOutOfRangeMark.size())) + " is out of range";
  return true;
}

// A JSON number as a float, when it is one and fits.
std::optional<float> jsonFloatValue(const json& v) {
  // Nothing comes back both for a value that is no number and for one a float cannot hold, such as
  // 1e39; callers that need to tell them apart test is_number themselves.
  if (!v.is_number()) return std::nullopt;
  return floatInRange(v.get<double>());
}

// A component made in the first pass whose fields wait for the second. Both pointers are borrowed:
// the component belongs to its object, and node points into the JSON given to build(), which must
// stay alive and unchanged until the second pass is over.
struct PendingComponent {
  Component* component;
  const TypeInfo* info;
  const json* node;
  std::string objectPath;
};

// What one build shares with the builds of the templates it expands: the
// templates being expanded (a template inside itself is a cycle), how deep
// the objects already are, and how many have been made.
struct Expansion {
  // Outermost template first. It holds just the templates open at this point, so using one
  // template twice side by side is no cycle.
  std::vector<const Template*> chain;
  int depth = 0;
  // Null means the Builder counts for itself; nested builders get the outer one's counter, so the
  // limit covers the whole expanded tree.
  std::size_t* objects = nullptr;
};

// Builds one file's objects. Two passes: objects and components first, so
// that references by path can point anywhere in the file, then fields.
class Builder {
 public:
  Builder(std::string file, std::vector<LoadIssue>* issues, Expansion expansion = {})
      : file_(std::move(file)), issues_(issues), expansion_(std::move(expansion)) {
    // The pointer may lead to this builder's own member, so a copied or moved Builder would go on
    // counting in the old one.
    if (!expansion_.objects) expansion_.objects = &objectCount_;
  }

  // Meant for one call per Builder, since pending_ and paths_ are not cleared. The returned roots
  // own the trees; an entry that could not be built is missing from the list.
  std::vector<std::shared_ptr<SceneObject>> build(const json& objects) {
    std::vector<std::shared_ptr<SceneObject>> roots;
    if (!objects.is_array()) {
      issue("", "", "", "\"objects\" must be a list of objects");
      return roots;
    }
    for (const json& node : objects) {
      if (auto o = buildNode(node, nullptr, "", 0)) roots.push_back(o);
    }
    // Runs after the last root, so a field of the first root can refer to an object in the last
    // one. buildNode gives null only before it makes components, so no entry here belongs to a
    // dropped object.
    for (const auto& p : pending_) setFields(p);
    return roots;
  }

 private:
  void issue(const std::string& object, const std::string& component, const std::string& field,
             const std::string& message) {
    // Without a list the issue goes to the log instead, so passing null for issues does not hide
    // it.
    LoadIssue i{file_, object, component, field, message};
    if (issues_) issues_->push_back(std::move(i));
    else Log::error(i.text());
  }

  // For places that give their own message and just need to know whether a string is really a
  // marked number.
  static bool outOfRangeText(const json& v) {
    std::string unused;
    return outOfRange(v, unused);
  }

  // Builds one entry and, by recursion, its children. A refused entry is dropped with its whole
  // subtree, while its siblings are still tried.
  std::shared_ptr<SceneObject> buildNode(const json& node, SceneObject* parent, const std::string& parentPath,
                                         int depth) {
    if (!node.is_object()) {
      issue(parentPath, "", "", "an object entry must be a JSON object");
      return nullptr;
    }
    // depth counts within this file and expansion_.depth is where the template instance stands. In
    // a template placed at level 3, a child of the template's root has depth 1 and so counts as
    // level 4. Level 64 still passes, 65 does not.
    if (expansion_.depth + depth > kMaxDepth) {
      issue(parentPath, "", "",
            "objects are nested deeper than " + std::to_string(kMaxDepth) + " levels (the objects of templates count)");
      return nullptr;
    }
    // Counted before the object is made. An entry with a template counts once here and again for
    // the template's root in the nested builder.
    if (++*expansion_.objects > kMaxObjects) {
      // The counter keeps rising past the limit, so it equals this value once and the issue is
      // reported a single time, not for each further object.
      if (*expansion_.objects == kMaxObjects + 1)
        issue(parentPath, "", "", "more than " + std::to_string(kMaxObjects) + " objects; the rest are not built");
      return nullptr;
    }
    std::string name = "New Object";
    if (auto it = node.find("name"); it != node.end()) {
      if (it->is_string() && !outOfRangeText(*it)) name = it->get<std::string>();
      else issue(parentPath, "", "name", "must be text");
    }
    // Paths are names joined by slashes from a root of this file, such as Room/Door; references
    // are looked up by this exact text.
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;

    // The template comes first, so that the keys handled below override what it set and the
    // entry's components and children are added after the template's own.
    std::shared_ptr<SceneObject> object;
    if (auto it = node.find("template"); it != node.end()) object = instantiate(*it, path, depth);
    // Without its template the object still loads with its own settings and children.
    if (!object) object = std::make_shared<SceneObject>(name);
    else if (node.contains("name")) object->setName(name);
    // A template's root is built with no parent, so the link is set here for both cases. The
    // matching entries in the parent's lists are made by the caller once this returns.
    SceneAccess::parent(*object) = parent;
    // The first object with a path keeps it, so with two siblings named Door a reference means the
    // earlier one. Objects inside a template are recorded in the nested builder, so this file's
    // references cannot reach them, except for the root, recorded here.
    if (!paths_.count(path)) paths_[path] = object.get();

    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string& key = it.key();
      if (key == "name" || key == "template" || key == "components" || key == "children") continue;
      setObjectKey(*object, path, key, it.value());
    }

    if (auto it = node.find("components"); it != node.end()) {
      if (!it->is_array()) {
        issue(path, "", "components", "must be a list");
      } else {
        for (const json& c : *it) addComponent(*object, c, path);
      }
    }
    if (auto it = node.find("children"); it != node.end()) {
      if (!it->is_array()) {
        issue(path, "", "children", "must be a list");
      } else {
        for (const json& c : *it) {
          if (auto child = buildNode(c, object.get(), path, depth + 1)) {
            // Both lists are needed: this one holds plain pointers for walking the tree, the next
            // one holds the shared pointers that keep the child alive.
            SceneAccess::children(*object).push_back(child.get());
            SceneAccess::detachedChildren(*object).push_back(child);
          }
        }
      }
    }
    return object;
  }

  // One of an object's own keys (tag, layer, active, persistent, pose); anything else is an issue.
  void setObjectKey(SceneObject& object, const std::string& path, const std::string& key, const json& v) {
    if (key == "tag") {
      if (v.is_string() && !outOfRangeText(v)) object.setTag(v.get<std::string>());
      else issue(path, "", key, "must be text");
    } else if (key == "layer") {
      // The range is tested in 64 bits before narrowing to int; narrowed first, 4294967297 would
      // pass as 1. An unsigned value beyond the signed range turns negative here and is refused
      // too. 3.0 is not an integer to the parser and is refused.
      if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 31)
        object.setLayer(v.get<int>());
      else issue(path, "", key, "must be an integer from 0 to 31");
    } else if (key == "active") {
      if (v.is_boolean()) SceneAccess::activeSelf(object) = v.get<bool>();
      else issue(path, "", key, "must be true or false");
    } else if (key == "persistent") {
      if (v.is_boolean()) SceneAccess::persistent(object) = v.get<bool>();
      else issue(path, "", key, "must be true or false");
    } else if (key == "position" || key == "rotation" || key == "scale") {
      auto vec = jsonVec3(v);
      if (!vec) {
        std::string err;
        // jsonVec3 does not say why it failed, so the elements are looked at again to choose the
        // message: [0, 1e39, 0] has a number too large for a float, while [0, 1] is just too
        // short.
        bool far = v.is_array() && std::any_of(v.begin(), v.end(), [&](const json& e) {
                     return outOfRange(e, err) || (e.is_number() && !jsonFloatValue(e));
                   });
        issue(path, "", key, far ? "must be a list of 3 numbers within range" : "must be a list of 3 numbers");
        return;
      }
      if (key == "position") object.setLocalPosition(*vec);
      else if (key == "rotation") object.setLocalEulerAngles(*vec);
      else object.setLocalScale(*vec);
    } else {
      issue(path, "", key, "unknown key of an object");
    }
  }

  // An instance of a template file, built at this depth of the tree; nullptr
  // (after one issue) when the template is missing or would contain itself.
  std::shared_ptr<SceneObject> instantiate(const json& ref, const std::string& path, int depth) {
    if (!ref.is_string()) {
      issue(path, "", "template", "must be the name of a template");
      return nullptr;
    }
    const std::string& wanted = ref.get_ref<const std::string&>();
    Template* t = Assets::find<Template>(wanted);
    if (!t) {
      issue(path, "", "template", "no template named " + quote(wanted));
      return nullptr;
    }
    const auto& chain = expansion_.chain;
    // Templates are compared by address. If A holds B and B names A, the chain is A, B and the
    // message shows A -> B -> A.
    if (auto at = std::find(chain.begin(), chain.end(), t); at != chain.end()) {
      std::string cycle;
      for (auto it = at; it != chain.end(); ++it) cycle += excerpt((*it)->name()) + " -> ";
      issue(path, "", "template", "template " + quote(t->name()) + " contains itself: " + cycle + excerpt(t->name()));
      return nullptr;
    }
    // The chain is copied, so a sibling expanded later does not see this template as open, but the
    // counter is shared by pointer.
    Expansion inner{chain, expansion_.depth + depth, expansion_.objects};
    inner.chain.push_back(t);
    // The nested builder reports under the template's file and starts with no paths, so references
    // inside a template resolve within that template.
    Builder builder(t->file(), issues_, std::move(inner));
    // The temporary array lives until build() returns, which is as long as the nested builder's
    // pending nodes point into it. The result is empty when the root was refused, for instance by
    // the depth limit.
    auto built = builder.build(json::array({t->root()}));
    return built.empty() ? nullptr : built.front();
  }

  // A component that fails a check here is left out with one issue, and its object stays. Fields
  // are not looked at yet.
  void addComponent(SceneObject& object, const json& node, const std::string& path) {
    if (!node.is_object()) {
      issue(path, "", "", "a component entry must be a JSON object");
      return;
    }
    auto typeIt = node.find("type");
    if (typeIt == node.end() || !typeIt->is_string()) {
      issue(path, "", "type", "a component needs a \"type\" naming its component type");
      return;
    }
    std::string typeName = typeIt->get<std::string>();
    const TypeInfo* info = Registry::instance().find(typeName);
    if (!info || !info->isComponent) {
      issue(path, typeName, "", "unknown component type");
      return;
    }
    if (!info->create) {
      issue(path, typeName, "", "this component type cannot be placed in a scene");
      return;
    }
    auto component = info->create();
    SceneAccess::owner(*component) = &object;
    if (auto en = node.find("enabled"); en != node.end()) {
      if (en->is_boolean()) SceneAccess::enabled(*component) = en->get<bool>();
      else issue(path, typeName, "enabled", "must be true or false");
    }
    SceneAccess::components(object).push_back(component);
    // node is an element of the JSON being built, not a local copy, so its address stays good
    // until setFields reads it.
    pending_.push_back({component.get(), info, &node, path});
  }

  // Keys are handled one by one: a bad one is reported and the others are still set, so the
  // component stays with whatever it had for that field. "type" and "enabled" were used up in
  // addComponent.
  void setFields(const PendingComponent& p) {
    for (auto it = p.node->begin(); it != p.node->end(); ++it) {
      const std::string& key = it.key();
      if (key == "type" || key == "enabled") continue;
      const FieldInfo* field = p.info->findField(key);
      if (!field) {
        issue(p.objectPath, p.info->name, key, "unknown field of " + p.info->name);
        continue;
      }
      std::string err;
      Value v = toValue(field->type, it.value(), err);
      // The setter runs only when the conversion left err empty, and it returns its own complaint
      // as text, where empty means success.
      if (err.empty()) err = field->set(p.info->cast(p.component), v);
      if (!err.empty()) issue(p.objectPath, p.info->name, key, err);
    }
  }

  // paths_ is complete only after the first pass, so this must not be called while objects are
  // still being made.
  SceneObject* resolvePath(const json& ref, std::string& err) {
    if (!ref.is_string()) {
      err = "\"ref\" must be the path of an object in this file";
      return nullptr;
    }
    auto path = ref.get<std::string>();
    auto it = paths_.find(path);
    if (it == paths_.end()) {
      err = "dangling reference: no object at " + quote(path) + " in this file";
      return nullptr;
    }
    return it->second;
  }

  // The value of a field of the given type from its JSON; err names what is wrong.
  Value toValue(const TypeDesc& type, const json& v, std::string& err, int depth = 0) {
    // err must be empty on entry and is the one sign of failure: an empty Value is also the proper
    // result for null in a field of kind Any.
    if (depth > kMaxDepth) {
      err = "value nested too deeply";
      return {};
    }
    // Tested before the kinds, so that 1e400 in a text field is not accepted as a string and in a
    // number field is reported by its range rather than as a wrong type.
    if (outOfRange(v, err)) return {};
    switch (type.kind) {
      case Kind::Bool:
        if (v.is_boolean()) return v.get<bool>();
        err = "expected true or false";
        return {};
      case Kind::Int: return toInteger(v, err);
      case Kind::Float:
        if (v.is_number()) return v.get<double>();
        err = "expected a number";
        return {};
      case Kind::Text:
        if (v.is_string()) return v.get<std::string>();
        err = "expected text";
        return {};
      case Kind::Enum:
        // The name is not checked here; it goes on as text, and a number as an integer, for the
        // field's setter to judge.
        if (v.is_string()) return v.get<std::string>();
        if (v.is_number_integer()) return v.get<std::int64_t>();
        err = "expected a name of " + (type.enumInfo ? type.enumInfo->name : std::string("the enumeration"));
        return {};
      case Kind::Vector2:
      case Kind::Vector3:
      case Kind::Vector4:
      case Kind::Color: return toVector(type, v, err);
      case Kind::Object:
      case Kind::Component: return toReference(type, v, err);
      case Kind::Asset: return toAsset(type, v, err);
      case Kind::Template: return toTemplate(v, err);
      case Kind::List: return toList(type, v, err, depth);
      case Kind::Record: return toRecord(type, v, err, depth);
      case Kind::Binding: return toBinding(v, err, depth);
      case Kind::Any: return anyValue(v, err, depth);
    }
    err = "unsupported field kind";
    return {};
  }

  static Value toInteger(const json& v, std::string& err) {
    // The parser calls an unsigned number an integer as well, so this case has to come first;
    // otherwise 18446744073709551615 would wrap to -1 instead of being out of range.
    if (v.is_number_unsigned()) {
      auto u = v.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        err = std::to_string(u) + " is out of range";
        return {};
      }
      return static_cast<std::int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) {
      // The field's own type checks the range; a whole number too large for 64 bits fails here.
      double d = v.get<double>();
      if (auto i = wholeNumberAs<std::int64_t>(d)) return *i;
      // Separates the two failures: 1e30 is whole but does not fit, while 2.5 is no integer at all
      // and falls through to the message below.
      if (d == std::floor(d)) {
        err = v.dump() + " is out of range";
        return {};
      }
    }
    err = "expected an integer";
    return {};
  }

  // Vectors and colours: a list of numbers, a colour also as "#rrggbb" or without its alpha.
  Value toVector(const TypeDesc& type, const json& v, std::string& err) {
    // Four both for Vector4 and for a colour; a colour may also come with three, which the size
    // test below allows.
    std::size_t n = type.kind == Kind::Vector2 ? 2 : type.kind == Kind::Vector3 ? 3 : 4;
    if (type.kind == Kind::Color && v.is_string()) {
      if (auto c = parseHexColor(v.get<std::string>())) return c->toVec4();
      err = "expected a colour as [r, g, b, a] or \"#rrggbb\"";
      return {};
    }
    bool okSize = v.is_array() && (v.size() == n || (type.kind == Kind::Color && v.size() == 3));
    if (!okSize) {
      err = type.kind == Kind::Color ? "expected a colour as [r, g, b, a] or \"#rrggbb\""
                                     : "expected a list of " + std::to_string(n) + " numbers";
      return {};
    }
    // One Vec4 carries each of these kinds. The colour [1, 0, 0] becomes (1, 0, 0, 1), opaque, and
    // the Vector2 [3, 4] becomes (3, 4, 0, 0).
    Vec4 out(0, 0, 0, type.kind == Kind::Color ? 1.0f : 0.0f);
    for (std::size_t i = 0; i < v.size(); ++i) {
      // toValue tested the list as a whole, not its elements, so a marked number inside it has to
      // be caught here.
      if (outOfRange(v[i], err)) return {};
      if (!v[i].is_number()) {
        err = "expected numbers";
        return {};
      }
      auto f = jsonFloatValue(v[i]);
      if (!f) {
        err = "the number " + v[i].dump() + " is out of range";
        return {};
      }
      out[static_cast<int>(i)] = *f;
    }
    return out;
  }

  static Value toAsset(const TypeDesc& type, const json& v, std::string& err) {
    if (v.is_null()) return Ref<Object>();
    // contains() must come before the lookup, since operator[] on a const JSON object requires the
    // key to exist. The size test refuses extra keys.
    if (!v.is_object() || !v.contains("asset") || !v["asset"].is_string() || v.size() != 1) {
      err = "expected {\"asset\": NAME}";
      return {};
    }
    auto name = v["asset"].get<std::string>();
    // Assets of different kinds may share a name; the first one the field's type accepts is taken,
    // and a type without a test takes the first of that name.
    for (Asset* a : Assets::findByName(name)) {
      if (!type.accepts || type.accepts(a)) return Ref<Object>(a);
    }
    err = "no asset named " + quote(name) + " of the referenced kind";
    return {};
  }

  // A template field takes a template by name or an object of this file to copy.
  Value toTemplate(const json& v, std::string& err) {
    if (v.is_null()) return Ref<Object>();
    if (v.is_object() && v.size() == 1 && v.contains("template") && v["template"].is_string()) {
      auto name = v["template"].get<std::string>();
      if (Template* t = Assets::find<Template>(name)) return Ref<Object>(t);
      err = "no template named " + quote(name);
      return {};
    }
    if (v.is_object() && v.size() == 1 && v.contains("ref")) {
      SceneObject* o = resolvePath(v["ref"], err);
      // When the path does not resolve, resolvePath has already filled err, and the empty Value is
      // ignored by the caller.
      return o ? Value(Ref<Object>(o)) : Value();
    }
    err = "expected {\"template\": NAME} or {\"ref\": PATH}";
    return {};
  }

  // Stops at the first bad element and gives no partial list. Positions pile up from the outside
  // in: a bad number in a list of lists reads [2]: [0]: expected a number.
  Value toList(const TypeDesc& type, const json& v, std::string& err, int depth) {
    if (!v.is_array()) {
      err = "expected a list";
      return {};
    }
    Value::List out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      out.push_back(toValue(*type.element, v[i], err, depth + 1));
      if (!err.empty()) {
        err = "[" + std::to_string(i) + "]: " + err;
        return {};
      }
    }
    return out;
  }

  // Holds just the keys the JSON gives; names and values are filled in step, so equal positions
  // belong together. One unknown key or bad value fails the whole record, unlike a component,
  // where the other fields are still set.
  Value toRecord(const TypeDesc& type, const json& v, std::string& err, int depth) {
    if (!v.is_object()) {
      err = "expected a record (a JSON object of fields)";
      return {};
    }
    Value::Record rec;
    for (auto it = v.begin(); it != v.end(); ++it) {
      const FieldInfo* f = type.record ? type.record->findField(it.key()) : nullptr;
      if (!f) {
        err = "unknown field " + quote(it.key()) + " of the record";
        return {};
      }
      rec.names.push_back(it.key());
      rec.values.push_back(toValue(f->type, it.value(), err, depth + 1));
      if (!err.empty()) {
        err = excerpt(it.key()) + ": " + err;
        return {};
      }
    }
    return rec;
  }

  // Null gives an empty reference without an error. Otherwise the path is resolved first and, for
  // a component field, a component is then picked on that object.
  Value toReference(const TypeDesc& type, const json& v, std::string& err) {
    if (v.is_null()) return Ref<Object>();
    if (!v.is_object() || !v.contains("ref")) {
      err = "expected {\"ref\": PATH} or null";
      return {};
    }
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it.key() != "ref" && it.key() != "component") {
        err = "unknown key " + quote(it.key()) + " in a reference";
        return {};
      }
    }
    SceneObject* o = resolvePath(v["ref"], err);
    if (!o) return {};
    if (type.kind == Kind::Object) return Ref<Object>(o);
    const TypeInfo* wanted = nullptr;
    if (auto c = v.find("component"); c != v.end()) {
      if (!c->is_string() || !(wanted = Registry::instance().find(c->get<std::string>()))) {
        err = "\"component\" must name a component type";
        return {};
      }
    }
    // The first component in the object's order that passes both tests wins: the type named by
    // "component", where derived types count too, and the type of the field. Components built in
    // the first pass are all in place by now.
    for (const auto& comp : SceneAccess::components(*o)) {
      if (wanted && !wanted->isInstance(comp.get())) continue;
      if (!type.accepts || type.accepts(comp.get())) return Ref<Object>(comp.get());
    }
    // Looked up for the message alone; without a registered type the text says "such component".
    const TypeInfo* target = Registry::instance().find(type.target);
    err = "object " + quote(v["ref"].get<std::string>()) + " has no " +
          (wanted   ? wanted->name
           : target ? target->name
                    : std::string("such")) +
          " component";
    return {};
  }

  // Checks the shape, resolves the target, picks the component that has the operation, and returns
  // a record with target, component, operation, hasArgument and, when given, argument.
  Value toBinding(const json& v, std::string& err, int depth) {
    if (!v.is_object()) {
      err = "a binding is {\"target\": PATH, \"op\": NAME, \"arg\": VALUE}";
      return {};
    }
    for (auto it = v.begin(); it != v.end(); ++it) {
      const auto& k = it.key();
      if (k != "target" && k != "op" && k != "arg" && k != "component") {
        err = "unknown key " + quote(k) + " in a binding";
        return {};
      }
    }
    if (!v.contains("target") || !v.contains("op") || !v["op"].is_string()) {
      err = "a binding needs \"target\" (a path) and \"op\" (an operation name)";
      return {};
    }
    SceneObject* target = resolvePath(v["target"], err);
    if (!target) return {};
    std::string op = v["op"].get<std::string>();
    std::string componentName;
    if (auto c = v.find("component"); c != v.end()) {
      if (!c->is_string()) {
        err = "\"component\" must be a type name";
        return {};
      }
      componentName = c->get<std::string>();
    }
    const OpInfo* found = nullptr;
    const TypeInfo* foundType = nullptr;
    for (const auto& comp : SceneAccess::components(*target)) {
      const TypeInfo* info = Registry::instance().find(typeid(*comp));
      if (!info) continue;
      // Compares the name of the component's actual type, so naming a base type does not match
      // here, unlike in a reference. With no name given, the first component that has the
      // operation is used.
      if (!componentName.empty() && info->name != componentName) continue;
      if (const OpInfo* o = info->findOp(op)) {
        found = o;
        foundType = info;
        break;
      }
    }
    if (!found) {
      err = "no operation " + quote(op) + " on " + (componentName.empty() ? "any component" : excerpt(componentName)) +
            " of " + quote(v["target"].get<std::string>());
      return {};
    }
    Value::Record rec;
    rec.set("target", Ref<Object>(target));
    // The type that was found, so the record names a component even when the JSON did not.
    rec.set("component", foundType->name);
    rec.set("operation", op);
    // Tests for the key, not its value, so "arg": null counts as an argument and is converted by
    // the operation's argument type.
    bool hasArg = v.contains("arg");
    if (hasArg && !found->argument) {
      err = "operation " + quote(op) + " takes no argument";
      return {};
    }
    // An operation with an argument and no "arg" receives the control's value when it fires.
    if (hasArg) {
      Value arg = toValue(*found->argument, v["arg"], err, depth + 1);
      if (!err.empty()) {
        err = "arg: " + err;
        return {};
      }
      rec.set("argument", std::move(arg));
    }
    rec.set("hasArgument", hasArg);
    return rec;
  }

  // With no declared type to go by, the JSON's own type decides. Lists recurse here directly and
  // not through toValue, hence the separate depth test.
  Value anyValue(const json& v, std::string& err, int depth) {
    if (depth > kMaxDepth) {
      err = "value nested too deeply";
      return {};
    }
    if (outOfRange(v, err)) return {};
    if (v.is_null()) return {};
    if (v.is_boolean()) return v.get<bool>();
    // Such a number does not fit a signed 64-bit integer, so it becomes a double and may lose its
    // last digits.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
      return v.get<double>();
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return v.get<std::string>();
    // An object is accepted just as a reference and yields the object at that path; one without
    // "ref" ends as an unsupported value.
    if (v.is_object() && v.contains("ref")) return toReference(TypeDesc{Kind::Object}, v, err);
    if (v.is_array()) {
      Value::List out;
      for (const auto& e : v) {
        out.push_back(anyValue(e, err, depth + 1));
        if (!err.empty()) return {};
      }
      return out;
    }
    err = "unsupported value";
    return {};
  }

  std::string file_;
  // Borrowed, and may be null.
  std::vector<LoadIssue>* issues_;
  // Plain pointers into the trees being built, which the roots own.
  std::unordered_map<std::string, SceneObject*> paths_;
  std::vector<PendingComponent> pending_;
  Expansion expansion_;
  // Stays unused in a nested builder, which counts in the outer one's.
  std::size_t objectCount_ = 0;
};

}  // namespace

// Returns null when the file cannot be used, and then the issue that stopped it is the last one
// added; SceneLibrary::scene relies on that order. Unknown keys at the top are reported too but do
// not stop the file.
std::shared_ptr<SceneDocument> parseSceneText(std::string_view text, const std::string& file,
                                              std::vector<LoadIssue>& issues) {
  json root;
  // source may be a view into this string, so it has to live until parsing is done and the error
  // position has been worked out.
  std::string marked = markOutOfRangeNumbers(text);
  std::string_view source = marked.empty() ? text : std::string_view(marked);
  try {
    root = json::parse(source.begin(), source.end());
  } catch (const json::parse_error& e) {
    issues.push_back({file, "", "", "", std::string("not valid JSON at ") + lineColumn(source, e.byte)});
    return nullptr;
  } catch (const json::exception& e) {
    issues.push_back({file, "", "", "", std::string("not readable JSON: ") + e.what()});
    return nullptr;
  }
  if (!root.is_object()) {
    issues.push_back({file, "", "", "", "the file must hold one JSON object"});
    return nullptr;
  }
  auto doc = std::make_shared<SceneDocument>();
  doc->file = file;
  // With both keys present "scene" gives the name.
  if (auto it = root.find("scene"); it != root.end() && it->is_string()) doc->name = it->get<std::string>();
  else if (auto t = root.find("template"); t != root.end() && t->is_string()) doc->name = t->get<std::string>();
  else {
    issues.push_back({file, "", "", "", "the file needs \"scene\" or \"template\" with its name"});
    return nullptr;
  }
  for (auto it = root.begin(); it != root.end(); ++it) {
    if (it.key() != "scene" && it.key() != "template" && it.key() != "objects" && it.key() != "format") {
      issues.push_back({file, "", "", it.key(), "unknown key at the top of the file"});
    }
  }
  // A file without "format" is accepted; one that has it must say the integer 1, so "1" and 1.0
  // are refused.
  if (auto f = root.find("format"); f != root.end() && !(f->is_number_integer() && f->get<std::int64_t>() == 1)) {
    issues.push_back({file, "", "", "format", "unsupported format version (this build reads 1)"});
    return nullptr;
  }
  auto objects = root.find("objects");
  if (objects == root.end() || !objects->is_array()) {
    issues.push_back({file, "", "", "objects", "the file needs \"objects\", a list of objects"});
    return nullptr;
  }
  doc->objects = std::move(*objects);
  return doc;
}

// The depth and the object count start from zero with each call, so the limits hold per build and
// not across scenes.
std::vector<std::shared_ptr<SceneObject>> buildObjects(const json& objects, const std::string& file,
                                                       std::vector<LoadIssue>* issues) {
  Builder builder(file, issues);
  return builder.build(objects);
}

std::vector<std::shared_ptr<SceneObject>> buildScene(const SceneDocument& doc, std::vector<LoadIssue>* issues) {
  return buildObjects(doc.objects, doc.file, issues);
}

// The chain starts with t itself, so a template that names itself is caught at the first level.
// That comparison goes by address, so t should be the very object Assets finds under its name. At
// most one root comes back.
std::vector<std::shared_ptr<SceneObject>> buildTemplate(const Template& t, std::vector<LoadIssue>* issues) {
  Builder builder(t.file(), issues, Expansion{{&t}, 0, nullptr});
  return builder.build(json::array({t.root()}));
}

namespace {

// Changes a reference only when its target was copied too. In a cloned door, a field pointing at
// the door's own handle moves to the new handle, while one pointing at an object outside the clone
// keeps its target. Lists and records are walked so that nested references follow as well.
void remapValue(Value& v, const std::unordered_map<const Object*, Object*>& map) {
  if (v.isRef()) {
    auto it = map.find(v.object());
    if (it != map.end()) v = Ref<Object>(it->second);
  } else if (v.isList()) {
    for (auto& e : std::get<Value::List>(v.data)) remapValue(e, map);
  } else if (v.isRecord()) {
    for (auto& e : std::get<Value::Record>(v.data).values) remapValue(e, map);
  }
}

// Copies structure and object settings but no component fields. It fills map with old and new
// objects and components, and comps with the pairs whose fields cloneObject sets afterwards.
std::shared_ptr<SceneObject> copyTree(const SceneObject& src, SceneObject* parent,
                                      std::unordered_map<const Object*, Object*>& map,
                                      std::vector<std::pair<const Component*, Component*>>& comps) {
  auto copy = std::make_shared<SceneObject>(src.name());
  copy->setTag(src.tag());
  copy->setLayer(src.layer());
  SceneAccess::activeSelf(*copy) = src.activeSelf();
  copy->setLocalPosition(src.localPosition());
  copy->setLocalRotation(src.localRotation());
  copy->setLocalScale(src.localScale());
  SceneAccess::parent(*copy) = parent;
  map[&src] = copy.get();
  for (const auto& c : src.components()) {
    // Left out of the map as well, so a reference to a destroyed component is not redirected.
    if (c->isDestroyed()) continue;
    const TypeInfo* info = Registry::instance().find(typeid(*c));
    // A component whose type is not registered, or has no way to be created, is missing from the
    // copy.
    if (!info || !info->create) continue;
    auto nc = info->create();
    SceneAccess::owner(*nc) = copy.get();
    SceneAccess::enabled(*nc) = c->enabled();
    SceneAccess::components(*copy).push_back(nc);
    map[c.get()] = nc.get();
    comps.emplace_back(c.get(), nc.get());
  }
  for (auto* child : src.children()) {
    if (child->isDestroyed()) continue;
    auto cc = copyTree(*child, copy.get(), map, comps);
    SceneAccess::children(*copy).push_back(cc.get());
    SceneAccess::detachedChildren(*copy).push_back(cc);
  }
  return copy;
}

}  // namespace

// Two passes, because a field may refer to an object or component copied later than its own;
// remapping needs the full map. The returned root has no parent and owns the copied tree.
std::shared_ptr<SceneObject> cloneObject(const SceneObject& source) {
  std::unordered_map<const Object*, Object*> map;
  std::vector<std::pair<const Component*, Component*>> comps;
  auto root = copyTree(source, nullptr, map, comps);
  SceneAccess::persistent(*root) = false;
  for (auto& [from, to] : comps) {
    // Not null here: copyTree records a pair only after finding this same type. The copy was made
    // by that type's create, so one description serves both sides.
    const TypeInfo* info = Registry::instance().find(typeid(*from));
    void* dst = info->cast(to);
    // cast takes a plain pointer, hence the const_cast; the result is held as const and just
    // handed to the getters.
    const void* srcp = info->cast(const_cast<Component*>(from));
    for (const FieldInfo& f : info->fields) {
      Value v = f.get(srcp);
      remapValue(v, map);
      f.set(dst, v);
    }
  }
  return root;
}

namespace {

// The .json files of a folder, sorted; none when it is not there.
std::vector<std::filesystem::path> jsonFiles(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  // With the error code a missing folder gives an empty range instead of an exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // A directory is listed in no set order; sorting decides which of two files declaring the same
  // name comes first, and makes that the same on each run.
  std::sort(files.begin(), files.end());
  return files;
}

// Reads and parses one scene or template file; nullptr with an issue when it cannot.
std::shared_ptr<SceneDocument> readDocument(const std::filesystem::path& file, std::vector<LoadIssue>& issues) {
  std::string text;
  std::string shown = file.string();
  // An empty text means the file was read; otherwise it is the reason, which becomes the issue's
  // message.
  if (std::string why = readWholeFile(file, text, kMaxSceneFileBytes); !why.empty()) {
    issues.push_back({shown, "", "", "", why});
    return nullptr;
  }
  return parseSceneText(text, shown, issues);
}

// Two dots in a row are refused anywhere, so a..b fails while level.1 passes. The length is in
// bytes.
bool isPlainSceneName(std::string_view name) {
  // Longer than a file name can be: no scene file has it.
  constexpr std::size_t kMaxFileName = 250;
  return !name.empty() && name.size() <= kMaxFileName && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

}  // namespace

// Starts afresh with this folder and loads its templates; scenes are read later, when asked for.
// Problems are returned, not logged, and a bad file does not keep the others from loading.
std::vector<LoadIssue> SceneLibrary::open(const std::filesystem::path& dir) {
  std::vector<LoadIssue> issues;
  dir_ = dir;
  scenes_.clear();
  templates_.clear();
  std::map<std::string, std::string, std::less<>> declaredIn;  // template name -> file
  for (const auto& file : jsonFiles(dir / "templates")) {
    std::string shown = file.string();
    auto doc = readDocument(file, issues);
    if (!doc) continue;
    // parseSceneText has made sure that this is a list, so its size is the number of root objects.
    if (doc->objects.size() != 1) {
      issues.push_back({shown, "", "", "objects", "a template file holds exactly one root object"});
      continue;
    }
    // Files come sorted, so if a.json and b.json both declare Lamp, the one in a.json is kept.
    if (auto it = declaredIn.find(doc->name); it != declaredIn.end()) {
      issues.push_back({shown, "", "", "template",
                        "template " + quote(doc->name) + " is declared again; the one in " + it->second + " is kept"});
      continue;
    }
    declaredIn[doc->name] = shown;
    // The template keeps its JSON unbuilt. Names of other templates are looked up when it is
    // built, so it may use one from a file read after it.
    Assets::add(std::make_shared<Template>(doc->name, shown, doc->objects[0]));
    templates_.push_back(doc->name);
  }
  return issues;
}

// Looks in the loaded scenes first, then for a file of that name, then for a file that declares
// the name. On failure it returns null and writes the reason to why, if given; on success why is
// left alone.
std::shared_ptr<SceneDocument> SceneLibrary::scene(std::string_view name, std::string* why) {
  auto fail = [&](std::string reason) -> std::shared_ptr<SceneDocument> {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  // Comes before the folder test, so scenes given to addScene can be found with no folder open.
  if (auto it = scenes_.find(name); it != scenes_.end()) return it->second;
  if (dir_.empty()) return fail("there is no such scene (no content folder is open)");
  // Scene names are plain names; anything that could leave the folder is refused.
  if (!isPlainSceneName(name)) return fail(quote(name) + " is not a scene name");
  auto file = dir_ / "scenes" / (std::string(name) + ".json");
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    // The name a file declares is the scene's name, whatever the file is called.
    for (const auto& other : jsonFiles(dir_ / "scenes")) {
      // Problems in files that are merely being searched are dropped, as they say nothing about
      // the scene asked for. The search may parse the whole folder, but a match is kept for next
      // time.
      std::vector<LoadIssue> ignored;
      auto doc = readDocument(other, ignored);
      if (doc && doc->name == name) {
        scenes_[std::string(name)] = doc;
        return doc;
      }
    }
    return fail("there is no scene file " + file.string());
  }
  std::vector<LoadIssue> issues;
  auto doc = readDocument(file, issues);
  // What stopped the file is the last issue; the others (unknown top-level keys) are logged as they are.
  std::string stopped;
  // The last issue becomes the reason handed back, so it is taken out of the list and not logged
  // here as well.
  if (!doc && !issues.empty()) {
    stopped = issues.back().text();
    issues.pop_back();
  }
  for (const auto& i : issues) Log::error(i.text());
  if (!doc) return fail(stopped.empty() ? file.string() + " cannot be read" : stopped);
  // Reached only on success, so a file that failed is read again at the next request.
  scenes_[std::string(name)] = doc;
  return doc;
}

// The given name wins over the one in the text and replaces a loaded scene of that name. If the
// text cannot be parsed, the problems are logged and an earlier scene stays.
void SceneLibrary::addScene(std::string_view name, std::string_view text) {
  std::vector<LoadIssue> issues;
  auto doc = parseSceneText(text, std::string(name) + ".json", issues);
  for (const auto& i : issues) Log::error(i.text());
  if (doc) {
    doc->name = std::string(name);
    scenes_[std::string(name)] = doc;
  }
}

// Names come from the file names without opening the files, joined with the scenes already loaded,
// which may have come from addScene or been found by their declared name.
std::vector<std::string> SceneLibrary::sceneNames() const {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "scenes", ec)) {
    if (entry.path().extension() == ".json") out.push_back(entry.path().stem().string());
  }
  for (const auto& [name, doc] : scenes_) {
    // A loaded scene usually has its file in the list already; this keeps the name from appearing
    // twice.
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The order matters: open() registers the templates first, so that the scenes built further down
// can find them. The built trees are thrown away at once, as only the issues count. An empty
// result means no problem was found.
std::vector<LoadIssue> checkContent(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return {{dir.string(), "", "", "", "is not a folder"}};
  SceneLibrary library;
  std::vector<LoadIssue> issues = library.open(dir);
  // Templates were parsed by open(); building each one checks its fields.
  for (const std::string& name : library.templateNames()) {
    if (Template* t = Assets::find<Template>(name)) buildTemplate(*t, &issues);
  }
  std::map<std::string, std::string, std::less<>> declaredIn;  // scene name -> file
  for (const auto& file : jsonFiles(dir / "scenes")) {
    auto doc = readDocument(file, issues);
    if (!doc) continue;
    if (auto it = declaredIn.find(doc->name); it != declaredIn.end()) {
      issues.push_back({file.string(), "", "", "scene",
                        "scene " + quote(doc->name) + " is declared again; " + it->second + " declares it too"});
    } else {
      declaredIn[doc->name] = file.string();
    }
    // Done for a scene declared twice as well, so that its own mistakes are reported along with
    // the clash.
    buildScene(*doc, &issues);
  }
  return issues;
}

}  // namespace sr
