/*
 * Inspects a glTF model, as plain JSON or in a .glb container, and returns a sentence naming the
 * first problem that stops it, or an empty string when none is found. gltfProblem reads the file,
 * picks the JSON text out of the container if there is one, bounds its nesting, parses it and
 * hands the tree to a Checker. The Checker goes from buffers to views to accessors, storing sizes
 * that later steps look up by index, so the steps must run in that order. textureSizeProblem
 * stands apart and judges pixel dimensions by the same empty-means-fine convention.
 */
#include "engine/render/gltf_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/json_nesting.h"
#include "engine/core/quote.h"

namespace sr {

namespace {

using nlohmann::json;

// The three tags are written as le32 returns them, so the first character sits in the lowest byte:
// 'g' is 0x67, the last two digits here.
constexpr std::uint32_t kGlbMagic = 0x46546C67;   // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr std::uint32_t kBinChunk = 0x004E4942;   // "BIN\0"
// Three 4-byte fields: the magic at 0, the version at 4 and the total length at 8. Each chunk then
// opens with its own length and type, 4 bytes each.
constexpr std::size_t kGlbHeader = 12;
constexpr std::size_t kChunkHeader = 8;
// Skeletons: the importer makes a bone record per joint for every mesh it skins.
constexpr std::size_t kMaxJoints = 256;
// Attributes of one primitive (positions, normals, coordinate and colour sets, ...).
constexpr std::size_t kMaxAttributes = 32;

// Builds the value byte by byte, so the result depends on neither the host's byte order nor
// alignment. It does no bounds check: the caller must know that at + 4 bytes exist.
std::uint32_t le32(std::string_view bytes, std::size_t at) {
  // The step through unsigned char matters where char is signed: 0xFF would otherwise widen to
  // 0xFFFFFFFF and spoil the higher bytes.
  auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
  return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

// "%20" and the like, as the importer reads file names in URIs.
std::string percentDecoded(std::string_view uri) {
  std::string out;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // -1 marks a character that is not a hex digit, which is why the test below compares with >=
    // 0.
    auto hex = [](char c) {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    // A '%' without two hex digits after it is kept as it stands, so "50%" stays "50%". The text
    // is decoded in one pass: "a%2520b" gives "a%20b", not "a b".
    if (uri[i] == '%' && i + 2 < uri.size() && hex(uri[i + 1]) >= 0 && hex(uri[i + 2]) >= 0) {
      out += static_cast<char>(hex(uri[i + 1]) * 16 + hex(uri[i + 2]));
      i += 2;
    } else {
      out += uri[i];
    }
  }
  return out;
}

// Bytes of one component, or 0 for a code not listed. Callers must turn the 0 into an error before
// using it as an element size.
std::size_t componentBytes(std::int64_t componentType) {
  switch (componentType) {
    case 5120:
    case 5121: return 1;
    case 5122:
    case 5123: return 2;
    case 5125:
    case 5126: return 4;
    default: return 0;
  }
}

// Components in one element, 0 for an unknown name. Multiplied by componentBytes it gives the
// element size: "VEC3" of 5126 is 3 * 4 = 12 bytes.
std::size_t componentsOf(const std::string& type) {
  if (type == "SCALAR") return 1;
  if (type == "VEC2") return 2;
  if (type == "VEC3") return 3;
  if (type == "VEC4" || type == "MAT2") return 4;
  if (type == "MAT3") return 9;
  if (type == "MAT4") return 16;
  return 0;
}

// Meant for one run() on one parsed tree: the size lists are only appended to, so a second run
// would leave its new entries behind the old ones.
class Checker {
 public:
  Checker(const json& root, std::filesystem::path dir, std::optional<std::size_t> binBytes)
      : root_(root), dir_(std::move(dir)), binBytes_(binBytes) {}

  // Returns the problem text, empty when every step passed.
  std::string run() {
    if (!root_.is_object()) return "its JSON is not an object";
    // All top-level lists are checked for shape before any step starts. The steps rely on this
    // when they call find() on entries without asking whether these are objects.
    const char* heavy[] = {"meshes",  "materials", "textures", "images", "samplers",
                           "buffers", "skins",     "cameras",  "scenes", "animations"};
    for (const char* key : heavy) {
      if (!listWithin(key, ModelLimits::kMaxHeavyEntries)) return problem_;
    }
    for (const char* key : {"nodes", "accessors", "bufferViews"}) {
      if (!listWithin(key, ModelLimits::kMaxEntries)) return problem_;
    }
    // The order is a dependency: views() reads bufferBytes_, accessors() reads viewBytes_ and
    // viewStride_, meshes() and animations() read counts_, images() reads viewBytes_. The && stops
    // at the first failure, so no step sees a half-filled list from an earlier one.
    if (buffers() && views() && accessors() && meshes() && nodes() && scenes() && animations() && skins() && images())
      return {};
    return problem_;
  }

 private:
  // Returns false so that a check can record its problem and leave in one statement. A later call
  // replaces the earlier text.
  bool fail(std::string what) {
    problem_ = std::move(what);
    return false;
  }

  // A missing list reads as an empty one, so the loops need no special case. The empty array is
  // static because the function returns a reference, which must outlive the call.
  const json& list(const char* key) const {
    static const json empty = json::array();
    auto it = root_.find(key);
    return it == root_.end() ? empty : *it;
  }

  // An absent list passes, as each is optional here. The size is compared before the entries are
  // walked, so an oversized list costs no loop.
  bool listWithin(const char* key, std::size_t limit) {
    auto it = root_.find(key);
    if (it == root_.end()) return true;
    if (!it->is_array()) return fail(std::string("\"") + key + "\" is not a list");
    if (it->size() > limit)
      return fail(std::string("it has ") + std::to_string(it->size()) + " " + key + " (at most " +
                  std::to_string(limit) + ")");
    for (const json& e : *it) {
      if (!e.is_object()) return fail(std::string("an entry of \"") + key + "\" is not an object");
    }
    return true;
  }

  // A whole number of the entry, 0 or more; the fallback when absent; none (with the problem) when not one.
  std::optional<std::uint64_t> whole(const json& entry, const char* key, const std::string& what,
                                     std::optional<std::uint64_t> fallback = std::nullopt) {
    // Absent and malformed differ: only an absent key takes the fallback. A "byteOffset" of -4 or
    // 1.5 fails even where a fallback of 0 is given.
    auto it = entry.find(key);
    if (it == entry.end()) {
      if (!fallback) fail(what + " has no \"" + key + "\"");
      return fallback;
    }
    // The JSON library keeps signed and unsigned integers as separate kinds, so both are tried. A
    // number written as 2.0 is a floating value and is refused.
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
      return static_cast<std::uint64_t>(it->get<std::int64_t>());
    fail(what + ": \"" + key + "\" is not a whole number");
    return std::nullopt;
  }

  // An index into a list at the top of the file.
  std::optional<std::size_t> index(const json& v, const char* listKey, const std::string& what) {
    // The bound is the length of the list, so an index into an absent list fails whatever its
    // value. With 3 accessors, 0 to 2 pass and 3 does not.
    std::size_t size = list(listKey).size();
    if (v.is_number_unsigned() && v.get<std::uint64_t>() < size)
      return static_cast<std::size_t>(v.get<std::uint64_t>());
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && static_cast<std::uint64_t>(v.get<std::int64_t>()) < size)
      return static_cast<std::size_t>(v.get<std::int64_t>());
    fail(what + " names " + excerpt(v.dump()) + ", which is not one of the " + std::to_string(size) + " " + listKey);
    return std::nullopt;
  }

  bool buffers() {
    std::uint64_t total = 0;
    const json& all = list("buffers");
    for (std::size_t i = 0; i < all.size(); ++i) {
      const json& b = all[i];
      const std::string what = "buffer " + std::to_string(i);
      auto length = whole(b, "byteLength", what);
      if (!length) return false;
      // Bytes that really exist behind this buffer, found in one of three places: the binary
      // chunk, a data URI or a separate file.
      std::uint64_t there = 0;
      auto uri = b.find("uri");
      if (uri == b.end()) {
        // Only buffer 0 may stand for the binary chunk, and only if glbParts found one. In a plain
        // JSON file binBytes_ is empty, so any buffer without a "uri" ends here.
        if (i != 0 || !binBytes_)
          return fail(what + " has no data (no \"uri\", and it is not the file's binary chunk)");
        there = *binBytes_;
      } else if (!uri->is_string()) {
        return fail(what + ": \"uri\" is not text");
      } else if (const std::string& u = uri->get_ref<const std::string&>(); u.rfind("data:", 0) == 0) {
        auto comma = u.find(";base64,");
        if (comma == std::string::npos) return fail(what + ": a data URI that is not base64");
        // comma is the position of the ';', and 8 is the length of ";base64,", so this counts the
        // characters of the payload alone.
        std::size_t chars = u.size() - (comma + 8);
        std::size_t padding = 0;
        // At most two '=' count as padding, and the loop stops at the start of the payload.
        for (std::size_t k = u.size(); k > comma + 8 && u[k - 1] == '=' && padding < 2; --k) ++padding;
        // The decoded size is worked out without decoding: 8 characters ending in one '=' give 8 /
        // 4 * 3 - 1 = 5 bytes. The min keeps the unsigned subtraction from wrapping when the
        // payload is shorter than one group of four, such as a lone "==".
        there = chars / 4 * 3 - std::min(padding, chars / 4 * 3);
      } else {
        std::filesystem::path file = dir_ / percentDecoded(u);
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0)
          return fail(what + ": its file " + quote(file.string()) + " cannot be found");
        if (!S_ISREG(st.st_mode)) return fail(what + ": " + quote(file.string()) + " is not a file");
        there = static_cast<std::uint64_t>(st.st_size);
      }
      // A buffer may declare less than is there, but not more. What is stored below is the
      // declared length, so views are held to that and not to the real size.
      if (*length > there)
        return fail(what + " says it holds " + std::to_string(*length) + " bytes, but only " + std::to_string(there) +
                    " are there");
      total += *length;
      if (total > ModelLimits::kMaxFileBytes)
        return fail("its buffers hold more than " + describeSize(ModelLimits::kMaxFileBytes));
      bufferBytes_.push_back(*length);
    }
    return true;
  }

  bool views() {
    const json& all = list("bufferViews");
    for (std::size_t i = 0; i < all.size(); ++i) {
      const json& v = all[i];
      const std::string what = "buffer view " + std::to_string(i);
      auto buffer = v.contains("buffer") ? index(v["buffer"], "buffers", what) : std::nullopt;
      // index() has already set problem_ if the number was bad. An empty problem_ therefore means
      // the key was absent, which still needs its own message.
      if (!buffer) return problem_.empty() ? fail(what + " has no \"buffer\"") : false;
      auto offset = whole(v, "byteOffset", what, 0);
      auto length = whole(v, "byteLength", what);
      auto stride = whole(v, "byteStride", what, 0);
      if (!offset || !length || !stride) return false;
      // Compared by subtraction, since offset + length could wrap around. The first test makes the
      // subtraction valid: in a buffer of 100 bytes, offset 60 leaves 40, so a length of 50 fails.
      if (*offset > bufferBytes_[*buffer] || *length > bufferBytes_[*buffer] - *offset)
        return fail(what + " reaches past the end of buffer " + std::to_string(*buffer));
      if (*stride > 252) return fail(what + ": \"byteStride\" is larger than 252");
      // One entry is pushed per view in list order, to both lists, so a view's number is also its
      // position in them.
      viewBytes_.push_back(*length);
      viewStride_.push_back(*stride);
    }
    return true;
  }

  // Whether `count` elements of `element` bytes, `stride` apart, fit in the view from `offset`.
  bool fits(std::size_t view, std::uint64_t offset, std::uint64_t count, std::uint64_t element,
            std::uint64_t stride) const {
    // Taken apart because count - 1 would wrap at zero. An empty range still needs an offset
    // inside the view or right at its end.
    if (count == 0) return offset <= viewBytes_[view];
    // A stride of 0 means tightly packed, so one element follows the other directly.
    std::uint64_t step = stride ? stride : element;
    // The last element needs only its own bytes, not a full stride. Three elements of 12 bytes, 16
    // apart, from offset 4 need 4 + 16 * 2 + 12 = 48 bytes, not 52.
    std::uint64_t need = offset + step * (count - 1) + element;
    return need <= viewBytes_[view];
  }

  bool accessors() {
    const json& all = list("accessors");
    for (std::size_t i = 0; i < all.size(); ++i) {
      const json& a = all[i];
      const std::string what = "accessor " + std::to_string(i);
      auto count = whole(a, "count", what);
      auto componentType = whole(a, "componentType", what);
      if (!count || !componentType) return false;
      // Checked before anything is multiplied by it.
      if (*count > ModelLimits::kMaxIndices)
        return fail(what + " holds " + std::to_string(*count) + " elements (at most " +
                    std::to_string(ModelLimits::kMaxIndices) + ")");
      std::size_t bytes = componentBytes(static_cast<std::int64_t>(*componentType));
      std::size_t n = a.contains("type") && a["type"].is_string() ? componentsOf(a["type"].get<std::string>()) : 0;
      if (bytes == 0 || n == 0) return fail(what + " has an unknown component type or element type");
      // An accessor may have no view. Its count has still been limited above, since meshes and
      // animations add it to their totals either way.
      if (a.contains("bufferView")) {
        auto view = index(a["bufferView"], "bufferViews", what);
        auto offset = whole(a, "byteOffset", what, 0);
        if (!view || !offset) return false;
        if (!fits(*view, *offset, *count, bytes * n, viewStride_[*view]))
          return fail(what + " reaches past the end of buffer view " + std::to_string(*view));
      }
      if (auto sparse = a.find("sparse"); sparse != a.end()) {
        if (!sparseFits(*sparse, *count, bytes * n, what)) return false;
      }
      // Stored for accessors with and without a view, so that counts_ stays in step with the
      // accessor numbers index() returns.
      counts_.push_back(*count);
    }
    return true;
  }

  // Checks the two tables of a sparse accessor: which elements are replaced, and their new values.
  // count and element belong to the accessor itself; the number of replacements is read here and
  // may not exceed count.
  bool sparseFits(const json& sparse, std::uint64_t count, std::uint64_t element, const std::string& what) {
    if (!sparse.is_object()) return fail(what + ": \"sparse\" is not an object");
    auto n = whole(sparse, "count", what + " (sparse)");
    if (!n) return false;
    if (*n > count) return fail(what + " replaces more elements than it has");
    for (const char* part : {"indices", "values"}) {
      auto p = sparse.find(part);
      if (p == sparse.end() || !p->is_object() || !p->contains("bufferView"))
        return fail(what + ": sparse " + part + " name no buffer view");
      auto view = index((*p)["bufferView"], "bufferViews", what);
      auto offset = whole(*p, "byteOffset", what, 0);
      if (!view || !offset) return false;
      // The values have the accessor's element size, the indices a size of their own. Ten replaced
      // elements of 12 bytes with 2-byte indices need 120 and 20 bytes.
      std::uint64_t size = element;
      if (std::string(part) == "indices") {
        auto type = whole(*p, "componentType", what);
        if (!type) return false;
        size = componentBytes(static_cast<std::int64_t>(*type));
        if (size == 0) return fail(what + ": sparse indices of an unknown component type");
      }
      // Stride 0: both tables are measured as tightly packed, whatever stride their view gives.
      if (!fits(*view, *offset, *n, size, 0))
        return fail(what + ": its sparse " + part + " reach past their buffer view");
    }
    return true;
  }

  // The totals run across all meshes, and an accessor counts again each time a primitive uses it.
  // Many small primitives sharing one large accessor therefore reach the limit too.
  bool meshes() {
    std::uint64_t vertices = 0, indices = 0;
    std::size_t primitives = 0;
    const json& all = list("meshes");
    for (std::size_t m = 0; m < all.size(); ++m) {
      const std::string what = "mesh " + std::to_string(m);
      auto prims = all[m].find("primitives");
      if (prims == all[m].end() || !prims->is_array()) return fail(what + " has no list of \"primitives\"");
      primitives += prims->size();
      if (primitives > ModelLimits::kMaxHeavyEntries)
        return fail("its meshes have more than " + std::to_string(ModelLimits::kMaxHeavyEntries) + " primitives");
      for (const json& p : *prims) {
        if (!p.is_object()) return fail(what + ": a primitive is not an object");
        auto attributes = p.find("attributes");
        if (attributes == p.end() || !attributes->is_object()) return fail(what + ": a primitive has no attributes");
        if (attributes->size() > kMaxAttributes) return fail(what + ": a primitive has too many attributes");
        // Attributes describe the same vertices side by side, so the largest count is taken, not
        // the sum. 24 positions and 24 normals are 24 vertices; two morph targets of 24 raise the
        // total to 72.
        std::uint64_t count = 0;
        for (auto it = attributes->begin(); it != attributes->end(); ++it) {
          auto a = index(it.value(), "accessors", what + " (" + excerpt(it.key()) + ")");
          if (!a) return false;
          count = std::max<std::uint64_t>(count, counts_[*a]);
        }
        vertices += count;
        // A morph target is a copy of the vertices, made for each primitive that names it.
        if (auto t = p.find("targets"); t != p.end()) {
          if (!t->is_array()) return fail(what + ": \"targets\" is not a list");
          for (const json& target : *t) {
            if (!target.is_object() || target.size() > kMaxAttributes)
              return fail(what + ": a target is not an object");
            std::uint64_t most = 0;
            for (auto it = target.begin(); it != target.end(); ++it) {
              auto a = index(it.value(), "accessors", what + " (target " + excerpt(it.key()) + ")");
              if (!a) return false;
              most = std::max<std::uint64_t>(most, counts_[*a]);
            }
            vertices += most;
          }
        }
        if (auto i = p.find("indices"); i != p.end()) {
          auto a = index(*i, "accessors", what + " (indices)");
          if (!a) return false;
          indices += counts_[*a];
        }
        // Tested after each primitive rather than at the end, so the walk stops soon after a limit
        // is passed.
        if (vertices > ModelLimits::kMaxVertices)
          return fail("its meshes have more than " + std::to_string(ModelLimits::kMaxVertices) + " vertices");
        if (indices > ModelLimits::kMaxIndices)
          return fail("its meshes have more than " + std::to_string(ModelLimits::kMaxIndices) + " indices");
      }
    }
    return true;
  }

  bool nodes() {
    const json& all = list("nodes");
    std::vector<std::vector<std::size_t>> children(all.size());
    std::vector<int> parents(all.size(), 0);
    for (std::size_t n = 0; n < all.size(); ++n) {
      auto c = all[n].find("children");
      if (c == all[n].end()) continue;
      const std::string what = "node " + std::to_string(n);
      if (!c->is_array()) return fail(what + ": \"children\" is not a list");
      for (const json& child : *c) {
        auto i = index(child, "nodes", what);
        if (!i) return false;
        // Counts each mention, so a child listed twice by the same node is refused as well. With
        // at most one parent per node, the walk below visits a node at most once and must end.
        if (++parents[*i] > 1) return fail("node " + std::to_string(*i) + " is the child of more than one node");
        children[n].push_back(*i);
      }
    }
    // From every root, without recursion: a chain as deep as the file allows must not be walked on the stack.
    std::size_t reached = 0;
    std::vector<std::pair<std::size_t, int>> stack;
    for (std::size_t n = 0; n < all.size(); ++n) {
      if (parents[n] == 0) stack.emplace_back(n, 1);
    }
    while (!stack.empty()) {
      // The pair is copied, not referenced: pop_back destroys the element, and n and depth are
      // still used after it.
      auto [n, depth] = stack.back();
      stack.pop_back();
      ++reached;
      if (depth > ModelLimits::kMaxNodeDepth)
        return fail("its nodes are nested more than " + std::to_string(ModelLimits::kMaxNodeDepth) + " deep");
      for (std::size_t c : children[n]) stack.emplace_back(c, depth + 1);
    }
    // Every node has at most one parent, so one that no root reaches sits on a loop.
    if (reached != all.size()) return fail("its nodes contain themselves (a loop of children)");
    return true;
  }

  bool scenes() {
    const json& all = list("scenes");
    for (std::size_t s = 0; s < all.size(); ++s) {
      auto roots = all[s].find("nodes");
      if (roots == all[s].end()) continue;
      if (!roots->is_array()) return fail("scene " + std::to_string(s) + ": \"nodes\" is not a list");
      // index() proves that a node exists but not that it is listed once, so the length of the
      // list needs a limit of its own.
      if (roots->size() > ModelLimits::kMaxEntries) return fail("scene " + std::to_string(s) + " lists too many nodes");
      for (const json& n : *roots) {
        if (!index(n, "nodes", "scene " + std::to_string(s))) return false;
      }
    }
    return true;
  }

  // Key counts are added per channel, because several channels may name the same sampler. A
  // sampler with 100 inputs and 100 outputs adds 200 for each channel that uses it.
  bool animations() {
    std::uint64_t keyframes = 0;
    std::size_t channels = 0;
    for (const json& a : list("animations")) {
      auto samplers = a.find("samplers");
      auto chans = a.find("channels");
      if (samplers == a.end() || !samplers->is_array() || chans == a.end() || !chans->is_array())
        return fail("an animation has no lists of \"samplers\" and \"channels\"");
      channels += chans->size();
      if (channels > ModelLimits::kMaxEntries) return fail("its animations have too many channels");
      for (const json& c : *chans) {
        // A sampler number refers to the animation's own list, so index(), which looks only at
        // top-level lists, does not serve here.
        if (!c.is_object() || !c.contains("sampler") || !c["sampler"].is_number_unsigned() ||
            c["sampler"].get<std::uint64_t>() >= samplers->size())
          return fail("an animation channel names no sampler of its animation");
        const json& s = (*samplers)[c["sampler"].get<std::size_t>()];
        if (!s.is_object()) return fail("an animation sampler is not an object");
        for (const char* key : {"input", "output"}) {
          if (!s.contains(key)) return fail(std::string("an animation sampler has no \"") + key + "\"");
          auto acc = index(s[key], "accessors", "an animation sampler");
          if (!acc) return false;
          keyframes += counts_[*acc];
        }
        if (keyframes > ModelLimits::kMaxKeyframes)
          return fail("its animations have more than " + std::to_string(ModelLimits::kMaxKeyframes) + " keyframes");
      }
    }
    return true;
  }

  // The limit is for all skins together, and a node that is a joint in two skins counts twice.
  bool skins() {
    std::size_t joints = 0;
    for (const json& s : list("skins")) {
      auto j = s.find("joints");
      if (j == s.end() || !j->is_array()) return fail("a skin has no list of \"joints\"");
      joints += j->size();
      if (joints > kMaxJoints) return fail("its skins have more than " + std::to_string(kMaxJoints) + " joints");
      for (const json& n : *j) {
        if (!index(n, "nodes", "a skin")) return false;
      }
    }
    return true;
  }

  // The importer copies each embedded image out of its buffer view: together they stay within a file's size.
  bool images() {
    // Two images on the same view count its bytes twice, in line with a copy being made for each.
    // Images without a "bufferView" add nothing here.
    std::uint64_t total = 0;
    for (const json& image : list("images")) {
      auto v = image.find("bufferView");
      if (v == image.end()) continue;
      auto view = index(*v, "bufferViews", "an image");
      if (!view) return false;
      total += viewBytes_[*view];
      if (total > ModelLimits::kMaxFileBytes)
        return fail("its images hold more than " + describeSize(ModelLimits::kMaxFileBytes));
    }
    return true;
  }

  // Held by reference, so the tree must outlive the Checker.
  const json& root_;
  std::filesystem::path dir_;
  // Empty means there is no binary chunk, which is not the same as a chunk of 0 bytes.
  std::optional<std::size_t> binBytes_;
  std::string problem_;
  // Each is indexed by the entry's place in its top-level list: buffer lengths, view lengths, view
  // strides and accessor element counts.
  std::vector<std::uint64_t> bufferBytes_, viewBytes_, viewStride_, counts_;
};

// The JSON of a .glb, with the size of its binary chunk; or why the container is not sound.
std::string glbParts(std::string_view bytes, std::string_view& jsonText, std::optional<std::size_t>& binBytes) {
  // 20 bytes cover the file header and the first chunk's header, so the fixed-position reads below
  // stay in range and bytes.size() - after cannot wrap.
  if (bytes.size() < kGlbHeader + kChunkHeader) return "it is too short for a .glb header";
  if (le32(bytes, 4) != 2) return "it is a .glb of version " + std::to_string(le32(bytes, 4)) + " (only 2 is read)";
  if (le32(bytes, 8) != bytes.size())
    return "its header gives its length as " + std::to_string(le32(bytes, 8)) + " bytes, but the file has " +
           std::to_string(bytes.size());
  std::size_t jsonLength = le32(bytes, kGlbHeader);
  if (le32(bytes, kGlbHeader + 4) != kJsonChunk) return "its first chunk is not JSON";
  std::size_t after = kGlbHeader + kChunkHeader;
  if (jsonLength > bytes.size() - after)
    return "its JSON chunk says it is " + std::to_string(jsonLength) + " bytes long, but only " +
           std::to_string(bytes.size() - after) + " follow";
  if (jsonLength > ModelLimits::kMaxJsonBytes)
    return "its JSON chunk is larger than " + describeSize(ModelLimits::kMaxJsonBytes);
  // A view into the caller's bytes, not a copy, so those bytes must stay alive and unchanged while
  // the text is in use.
  jsonText = bytes.substr(after, jsonLength);
  std::size_t at = after + jsonLength;
  // The binary chunk is optional. With 100 bytes of JSON its header would start at 12 + 8 + 100 =
  // 120; if fewer than 8 bytes remain, or the chunk has another type, binBytes stays empty.
  if (at + kChunkHeader <= bytes.size()) {
    std::size_t binLength = le32(bytes, at);
    if (le32(bytes, at + 4) == kBinChunk) {
      if (binLength > bytes.size() - at - kChunkHeader)
        return "its binary chunk says it is " + std::to_string(binLength) + " bytes long, but only " +
               std::to_string(bytes.size() - at - kChunkHeader) + " follow";
      binBytes = binLength;
    }
  }
  return {};
}

}  // namespace

// Both sides must be from 1 up to and including the limit. An empty result means the size is
// accepted.
std::string textureSizeProblem(int width, int height) {
  if (width < 1 || height < 1) return "it has no pixels";
  if (width > ModelLimits::kMaxTextureSide || height > ModelLimits::kMaxTextureSide)
    return "it is " + std::to_string(width) + "x" + std::to_string(height) + " pixels (at most " +
           std::to_string(ModelLimits::kMaxTextureSide) + " on either side)";
  return {};
}

std::string gltfProblem(const std::filesystem::path& file) {
  std::string bytes;
  if (std::string why = readWholeFile(file, bytes, ModelLimits::kMaxFileBytes); !why.empty()) return why;
  // Starts as the whole file, which is right for plain JSON; glbParts narrows it to the JSON
  // chunk. bytes owns the storage and must not change from here on.
  std::string_view text = bytes;
  std::optional<std::size_t> binBytes;
  // The container is recognised by its first four bytes, not by the file's extension.
  if (bytes.size() >= 4 && le32(bytes, 0) == kGlbMagic) {
    if (std::string why = glbParts(bytes, text, binBytes); !why.empty()) return why;
  } else if (bytes.size() > ModelLimits::kMaxJsonBytes) {
    return "its JSON is larger than " + describeSize(ModelLimits::kMaxJsonBytes);
  }
  // Measured on the raw text before parsing, so no tree is built from JSON that is nested too
  // deeply.
  if (jsonNesting(text, ModelLimits::kMaxJsonDepth) > ModelLimits::kMaxJsonDepth)
    return "its JSON is nested more than " + std::to_string(ModelLimits::kMaxJsonDepth) + " deep";
  // With the last argument false the parser throws nothing on bad input and returns a discarded
  // value, tested next.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded()) return "its JSON cannot be read";
  // Relative buffer URIs are looked up beside the model, hence the parent directory. For a bare
  // file name that is empty, and they resolve against the working directory, as the name itself
  // does.
  return Checker(root, file.parent_path(), binBytes).run();
}

}  // namespace sr
