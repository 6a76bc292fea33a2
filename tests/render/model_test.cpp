// Model files: every shipped model reads with its named parts and materials,
// a missing or damaged file is reported and replaced by a visible stand-in,
// and an instance builds its parts as drawable children.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/file_text.h"
#include "engine/render/asset_file.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "render_setup.h"
#include "tests/support/allocation_count.h"

namespace sr {
namespace {

namespace fs = std::filesystem;
const fs::path kModels = fs::path(SR_SOURCE_DIR) / "content" / "models";

// Each model is registered under T_ plus its file's stem, so cone.glb becomes T_cone. A failed
// ASSERT ends the whole test at that file, while a failed EXPECT is only recorded and the loop
// goes on.
TEST(Model, EveryShippedModelReadsWithTrianglesAndMaterials) {
  test::setupRender();
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(kModels)) {
    if (entry.path().extension() != ".glb") continue;
    ++seen;
    std::string error;
    auto model = loadModel("T_" + entry.path().stem().string(), entry.path(), &error);
    ASSERT_TRUE(model) << entry.path() << ": " << error;
    EXPECT_FALSE(model->parts.empty()) << entry.path();
    for (const auto& part : model->parts) {
      ASSERT_TRUE(part.mesh) << part.name;
      EXPECT_GT(part.mesh->indices.size(), 0u) << entry.path() << " " << part.name;
      EXPECT_EQ(part.mesh->indices.size() % 3, 0u);
      EXPECT_TRUE(part.material) << part.name;
    }
  }
  // Without this count a directory holding no .glb would pass, because the loop would have had
  // nothing to check.
  EXPECT_GT(seen, 0);
}

TEST(Model, TheBusKeepsItsSirenMaterialsAndTexturedLiveryByName) {
  test::setupRender();
  std::string error;
  auto bus = loadModel("BusUnderTest", kModels / "police_bus.glb", &error);
  ASSERT_TRUE(bus) << error;
  // A model's materials are registered as model name, slash, material name. The model name is the
  // one given to loadModel, not the file's, so those of police_bus.glb are found under
  // BusUnderTest.
  Material* red = Assets::find<Material>("BusUnderTest/SirenRed");
  Material* blue = Assets::find<Material>("BusUnderTest/SirenBlue");
  ASSERT_NE(red, nullptr);
  ASSERT_NE(blue, nullptr);
  EXPECT_GT(red->getColor("_Color").r, 0.6f);
  EXPECT_GT(blue->getColor("_Color").b, 0.6f);
  Material* livery = Assets::find<Material>("BusUnderTest/PoliceLivery");
  ASSERT_NE(livery, nullptr);
  Texture* tex = livery->getTexture("_MainTex");
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->width(), 64);
  EXPECT_EQ(tex->pixels.size(), 64u * 64u * 4u);
}

TEST(Model, MissingAndDamagedFilesAreReportedAndStandInAsAPlaceholder) {
  test::setupRender();
  fs::path dir = fs::temp_directory_path() / "sr_model_test";
  fs::create_directories(dir);
  {
    std::ifstream in(kModels / "cone.glb", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The first half keeps the real header, which still states the full length, so the loader can
    // compare that with the bytes there are. Each output stream is a temporary that closes at the
    // end of its statement, so the file is complete before it is loaded.
    std::ofstream(dir / "cut.glb", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    // The magic is right, but these are 19 bytes: one less than the file header (12) and the first
    // chunk's header (8) take together.
    std::ofstream(dir / "noise.glb", std::ios::binary) << "glTF but not really";
  }
  struct Case {
    const char* file;
    const char* expected;  // part of the message
  };
  const Case cases[] = {
      {"absent.glb", "does not exist"}, {"cut.glb", "but the file has"}, {"noise.glb", "too short for a .glb header"}};
  for (const Case& c : cases) {
    std::string text = R"({"models": [{"name": "Broken", "file": ")" + std::string(c.file) + R"("}]})";
    auto problems = loadRenderAssetsText(text, "assets.json", dir);
    ASSERT_EQ(problems.size(), 1u) << c.file;
    EXPECT_NE(problems[0].find("assets.json: \"Broken\": the model file"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
    // A failed load still registers a model under the wanted name, so a lookup gets one magenta
    // part instead of null.
    Model* stand = Assets::find<Model>("Broken");
    ASSERT_NE(stand, nullptr);
    EXPECT_TRUE(stand->placeholder);
    ASSERT_EQ(stand->parts.size(), 1u);
    EXPECT_EQ(stand->parts[0].material->getColor("_Color"), Color(1, 0, 1, 1));
  }
  auto noFile = loadRenderAssetsText(R"({"models": [{"name": "NoFile"}]})", "assets.json", dir);
  ASSERT_EQ(noFile.size(), 1u);
  EXPECT_NE(noFile[0].find("needs \"file\""), std::string::npos);
  fs::remove_all(dir);
}

// A .glb made in the test: a JSON chunk and a binary one, each padded to four bytes.
std::string glb(const std::string& jsonText, const std::string& bin, std::optional<std::uint32_t> jsonLength = {}) {
  // Lowest byte first, as .glb wants it: 300, or 0x12C, becomes 2C 01 00 00.
  auto u32 = [](std::uint32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
    return b;
  };
  // JSON is padded with spaces, which a parser skips, and binary data with zeros. The triangle's
  // 36 bytes need no padding.
  std::string j = jsonText;
  while (j.size() % 4) j += ' ';
  std::string b = bin;
  while (b.size() % 4) b += '\0';
  // jsonLength replaces only the length the chunk states. The text and the total in the file
  // header stay true, so a test can lie about the chunk alone.
  std::string body = u32(jsonLength.value_or(static_cast<std::uint32_t>(j.size()))) + "JSON" + j;
  // The explicit 4 keeps the zero byte that ends the chunk's type. An empty bin leaves the whole
  // chunk out.
  if (!b.empty()) body += u32(static_cast<std::uint32_t>(b.size())) + std::string("BIN\0", 4) + b;
  return "glTF" + u32(2) + u32(static_cast<std::uint32_t>(12 + body.size())) + body;
}

// One triangle's positions, and the JSON around them; `extra` adds or replaces top-level keys.
const std::string kTriangle = [] {
  float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // The length has to be given, because the first float is 0 and a plain C string would end at its
  // first byte. Nine floats of four bytes make 36.
  return std::string(reinterpret_cast<const char*>(p), sizeof p);
}();

// Each call parses a new value, so a test can spoil its copy without touching another's. The sizes
// agree with kTriangle: three VEC3 of twelve bytes fill the 36 of both view and buffer.
nlohmann::json triangleJson() {
  return nlohmann::json::parse(R"({
    "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"mesh": 0, "name": "Tri"}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                   "min": [0, 0, 0], "max": [1, 1, 0]}],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}],
    "buffers": [{"byteLength": 36}]})");
}

// A PNG header that claims a size: enough for a decoder to say how large the image would be.
std::string pngHeader(std::uint32_t w, std::uint32_t h) {
  // PNG numbers have the highest byte first, the reverse of those in glb().
  auto be = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  // Each chunk is a length, a type, its data and a checksum; here the checksums stay zero and IDAT
  // is empty. The result is 57 bytes, yet 8192 by 8192 pixels at four bytes each would decode to
  // 256 MiB.
  return std::string("\x89PNG\r\n\x1a\n", 8) + be(13) + "IHDR" + be(w) + be(h) + std::string("\x08\x06\0\0\0", 5) +
         be(0) + be(0) + "IDAT" + be(0) + be(0) + "IEND" + be(0);
}

// Gives each test a directory for its model files. The process id in the name keeps two runs at
// the same time apart, and TearDown removes the directory even when an ASSERT has ended the test
// early.
class HostileModel : public ::testing::Test {
 protected:
  void SetUp() override {
    test::setupRender();
    dir = fs::temp_directory_path() / ("sr_hostile_model_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  }
  fs::path dir;
};

TEST_F(HostileModel, FilesBeyondALimitAreRefusedNamingTheFileAndTheLimitBeforeTheImporterReadsThem) {
  using nlohmann::json;
  // 20,000 nodes, each the child of the one before: the importer would walk them on the stack.
  json chain = triangleJson();
  chain["nodes"] = json::array();
  // Nodes 0 to 19998 each name the next one and node 19999 carries the mesh; the scene starts at
  // node 0.
  for (int i = 0; i < 20000; ++i)
    chain["nodes"].push_back(i + 1 < 20000 ? json{{"children", {i + 1}}} : json{{"mesh", 0}});
  json loop = triangleJson();
  // Nodes 1 and 2 name each other. Each has just one parent and the scene lists only node 0, so
  // neither counting parents nor walking down from the scene would find this loop.
  loop["nodes"] = json::parse(R"([{"mesh": 0}, {"children": [2]}, {"children": [1]}])");
  json twoParents = triangleJson();
  twoParents["nodes"] = json::parse(R"([{"mesh": 0, "children": [2]}, {"children": [2]}, {}])");
  json flat = triangleJson();
  flat["nodes"] = json::array();
  for (int i = 0; i < 32769; ++i) flat["nodes"].push_back({{"mesh", 0}});
  json longBuffer = triangleJson();
  longBuffer["buffers"][0]["byteLength"] = 2147483648u;
  json longView = triangleJson();
  // The buffer's own length stays true at 36; only the view runs past it.
  longView["bufferViews"][0]["byteLength"] = 4000;
  json manyElements = triangleJson();
  // With no bufferView there are no bytes to measure the count against, so the count itself needs
  // a limit: 2 to the power 30 VEC3 of floats would take 12 GiB.
  manyElements["accessors"][0] = json{{"componentType", 5126}, {"count", 1u << 30}, {"type", "VEC3"}};
  json manyVertices = triangleJson();
  manyVertices["accessors"][0] = json{{"componentType", 5126}, {"count", 300000}, {"type", "VEC3"}};
  // Each morph target is a copy of its vertices: three hundred of a thousand each are too many.
  json morphs = triangleJson();
  morphs["accessors"].push_back({{"componentType", 5126}, {"count", 1000}, {"type", "VEC3"}});
  // No accessor is large by itself; the sum is what counts, 3 + 300 * 1000 = 300003 against a
  // limit of 262144.
  for (int i = 0; i < 300; ++i) morphs["meshes"][0]["primitives"][0]["targets"].push_back({{"POSITION", 1}});
  json image = triangleJson();
  // The image sits right behind the triangle, at byte 36, and the buffer length set below covers
  // both (36 + 57 = 93), so what is left to refuse is the picture's size.
  image["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 36}, {"byteLength", pngHeader(8192, 8192).size()}});
  image["buffers"][0]["byteLength"] = 36 + pngHeader(8192, 8192).size();
  image["images"] = json::parse(R"([{"bufferView": 1, "mimeType": "image/png"}])");
  image["textures"] = json::parse(R"([{"source": 0}])");
  image["materials"] =
      json::parse(R"([{"name": "Painted", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}])");
  image["meshes"][0]["primitives"][0]["material"] = 0;
  std::string deepJson = triangleJson().dump();
  // Spliced into the text before the closing brace, so the test never has to build or dump a value
  // this deep itself.
  deepJson.insert(deepJson.size() - 1, R"(, "extras": )" + std::string(100000, '[') + std::string(100000, ']'));

  struct Case {
    std::string file;
    std::string bytes;
    std::string says;
  } cases[] = {
      {"chain.glb", glb(chain.dump(), kTriangle), "its nodes are nested more than 128 deep"},
      {"chain.gltf",
       [&] {
         // A .gltf has no binary chunk, so the buffer travels inside its uri. The depth limit has
         // to hold for this form as well.
         json text = chain;
         text["buffers"][0]["uri"] =
             "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA";
         return text.dump();
       }(),
       "its nodes are nested more than 128 deep"},
      {"loop.glb", glb(loop.dump(), kTriangle), "its nodes contain themselves"},
      {"two_parents.glb", glb(twoParents.dump(), kTriangle), "node 2 is the child of more than one node"},
      {"flat.glb", glb(flat.dump(), kTriangle), "it has 32769 nodes (at most 32768)"},
      // A 6 KB file whose JSON chunk says it is 4 GB long.
      {"huge_chunk.glb", glb(std::string(6000, ' '), "", 0xFFFFFFFFu),
       "its JSON chunk says it is 4294967295 bytes long, but only 6000 follow"},
      {"long_buffer.glb", glb(longBuffer.dump(), kTriangle), "buffer 0 says it holds 2147483648 bytes, but only 36"},
      {"long_view.glb", glb(longView.dump(), kTriangle), "buffer view 0 reaches past the end of buffer 0"},
      {"many_elements.glb", glb(manyElements.dump(), kTriangle), "accessor 0 holds 1073741824 elements (at most"},
      {"many_vertices.glb", glb(manyVertices.dump(), kTriangle), "its meshes have more than 262144 vertices"},
      {"morphs.glb", glb(morphs.dump(), kTriangle), "its meshes have more than 262144 vertices"},
      {"deep_json.glb", glb(deepJson, kTriangle), "its JSON is nested more than 64 deep"},
      {"big_image.glb", glb(image.dump(), kTriangle + pngHeader(8192, 8192)),
       "texture \"Hostile/Painted/base\": it is 8192x8192 pixels (at most 4096 on either side)"},
      {"short_header.glb", glb(triangleJson().dump(), kTriangle).substr(0, 100), "but the file has 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::path file = write(c.file, c.bytes);
    std::string error;
    // Declared after the file is written, so that only the load is measured. For huge_chunk.glb,
    // 6020 bytes, the bound below comes to about 8 MiB although the file claims 4 GiB.
    test::PeakAllocation peak;
    EXPECT_FALSE(loadModel("Hostile", file, &error));
    EXPECT_EQ(error.find("the model file " + file.string() + ": "), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_LT(error.size(), 400u);
    // A refusal costs about the file's own bytes, whatever sizes it claims.
    EXPECT_LT(peak.aboveStart(), 4 * c.bytes.size() + 8 * kMiB);
  }
  // The same triangle with nothing hostile reads, so each refusal above is its file's own fault.
  std::string error;
  ASSERT_TRUE(loadModel("Tame", write("tame.glb", glb(triangleJson().dump(), kTriangle)), &error)) << error;
}

TEST_F(HostileModel, BufferFilesAreMeasuredAndOnlyRegularFilesAreRead) {
  using nlohmann::json;
  json external = triangleJson();
  // A plain file name is looked up beside the .gltf that names it. This first load has to succeed,
  // or the refusals after it would prove little.
  external["buffers"][0]["uri"] = "triangle.bin";
  write("triangle.bin", kTriangle);
  write("external.gltf", external.dump());
  std::string error;
  ASSERT_TRUE(loadModel("External", dir / "external.gltf", &error)) << error;

  external["buffers"][0]["uri"] = "pipe.bin";
  // Opening a pipe for reading waits for a writer, and none ever comes here, so a loader that
  // opened it would hang the test instead of failing it.
  ASSERT_EQ(mkfifo((dir / "pipe.bin").c_str(), 0600), 0);
  write("pipe.gltf", external.dump());
  EXPECT_FALSE(loadModel("Pipe", dir / "pipe.gltf", &error));
  EXPECT_NE(error.find("buffer 0: \"" + (dir / "pipe.bin").string() + "\" is not a file"), std::string::npos) << error;

  external["buffers"][0]["uri"] = "short.bin";
  write("short.bin", kTriangle.substr(0, 20));
  write("short.gltf", external.dump());
  EXPECT_FALSE(loadModel("Short", dir / "short.gltf", &error));
  EXPECT_NE(error.find("buffer 0 says it holds 36 bytes, but only 20 are there"), std::string::npos) << error;

  // A model file that is a pipe is never opened for reading at all.
  ASSERT_EQ(mkfifo((dir / "model.glb").c_str(), 0600), 0);
  EXPECT_FALSE(loadModel("PipeModel", dir / "model.glb", &error));
  EXPECT_NE(error.find("is a pipe, not a file"), std::string::npos) << error;
}

TEST_F(HostileModel, AnImageFileLargerThanATextureMayBeIsRefusedBeforeItIsDecoded) {
  // The file holds no pixel data, so an error that names the dimensions must come from the header
  // alone. The limit has the same value as for an image inside a model.
  write("huge.png", pngHeader(8192, 8192));
  std::string error;
  EXPECT_FALSE(Texture::load("Huge", (dir / "huge.png").string(), &error));
  EXPECT_NE(error.find("it is 8192x8192 pixels (at most 4096 on either side)"), std::string::npos) << error;
}

TEST(Model, AnInstanceBuildsOneDrawableChildPerPartOnce) {
  test::setupRender();
  auto problems = loadRenderAssetsText(R"({"models": [{"name": "Cone", "file": "cone.glb"}]})", "assets.json", kModels);
  ASSERT_TRUE(problems.empty()) << problems[0];
  World world;
  SceneObject* o = world.createObject("Cone");
  auto* inst = o->addComponent<ModelInstance>();
  (void)inst;
  // Fields are set before creation in scene files; here the model is set, then the hook runs again.
  inst->model.reset(Assets::find<Model>("Cone"));
  inst->onCreated();
  // The hook has to leave existing children alone: building again would give six instead of three.
  inst->onCreated();
  ASSERT_EQ(o->children().size(), 3u) << "base, cone and band, built once";
  SceneObject* band = o->findChild("Band");
  ASSERT_NE(band, nullptr);
  ASSERT_NE(band->getComponent<MeshFilter>(), nullptr);
  EXPECT_TRUE(band->getComponent<MeshFilter>()->mesh);
  EXPECT_EQ(band->getComponent<MeshRenderer>()->sharedMaterial(), Assets::find<Material>("Cone/ConeBand"));
}

}  // namespace
}  // namespace sr
