#pragma once
// Render assets described in data: a JSON file of textures, materials and
// meshes, registered by name so scene files can refer to them with
// {"asset": NAME}.
//
//   {
//     "textures":  [{"name": "Road", "file": "textures/road.png"},
//                   {"name": "Tiles", "checker": ["#d0d0d0", "#404040"], "size": 64, "cell": 8}],
//     "materials": [{"name": "BusRed", "shader": "Standard",
//                    "properties": {"_Color": "#c01010", "_Glossiness": 0.6,
//                                   "_MainTex": {"texture": "Tiles"}, "_MainTex_ST": [4, 4, 0, 0]}}],
//     "meshes":    [{"name": "Ground", "kind": "plane", "size": [200, 200], "subdivisions": 20},
//                   {"name": "Post", "kind": "cylinder", "radius": 0.1, "height": 3,
//                    "lods": [{"mesh": "Post Low", "pixels": 30}, {"mesh": "Cube", "pixels": 6}]},
//                   {"name": "Post Low", "kind": "cylinder", "radius": 0.1, "height": 3, "segments": 5},
//                   {"name": "Hills", "kind": "heightField", "columns": 3, "rows": 3,
//                    "heights": [0, 1, 0, 1, 2, 1, 0, 1, 0], "size": [100, 10, 100]},
//                   {"name": "Ring Road", "kind": "road", "width": 8, "closed": true,
//                    "path": [[0, 0, 0], [50, 0, 0], [50, 0, 50]]}]
//   }
//
// Property values: a number is a float, [r, g, b(, a)] or "#rrggbb(aa)" a
// colour, four numbers under "vector" a vector, sixteen numbers a matrix
// (column by column), {"texture": NAME} a texture. Image files are relative
// to the JSON file. "lods" lists coarser meshes (of this file or built in),
// finest first, each drawn while the object spans fewer than "pixels" pixels
// of the view's height. Every problem is reported with the entry it is in; the
// entry is skipped and the rest still load.
#include <filesystem>
#include <string>
#include <vector>

namespace sr {

// Loads and registers everything in the file; returns the problems found.
std::vector<std::string> loadRenderAssets(const std::filesystem::path& file);
// The same from text; `where` names it in messages and image paths are relative to baseDir.
std::vector<std::string> loadRenderAssetsText(const std::string& text, const std::string& where,
                                              const std::filesystem::path& baseDir);

}  // namespace sr
