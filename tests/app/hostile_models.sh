#!/usr/bin/env bash
# hostile_models.sh SIRENROUTE: makes a content folder of hostile model files
# in a temporary folder (a chain of 20,000 nodes, a 6 KB .glb whose JSON
# chunk says it is 4 GB long), then checks that --check-content refuses each
# naming its file and what is wrong, and that a headless run on that content
# plays with stand-ins instead of crashing.
set -u
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/scenes" "$dir/models"
echo '{"firstScene": "Empty"}' > "$dir/content.json"
echo '{"format": 1, "scene": "Empty", "objects": [{"name": "Deep", "components": [{"type": "ModelInstance", "model": {"asset": "Deep"}}]}]}' \
  > "$dir/scenes/Empty.json"
cat > "$dir/assets.json" <<'JSON'
{"models": [{"name": "Deep", "file": "models/deep.gltf"}, {"name": "HugeChunk", "file": "models/huge_chunk.glb"}]}
JSON
# One triangle at the end of a chain of 20,000 nodes, each the only child of the one before.
awk 'BEGIN {
  n = 20000
  printf "{\"asset\": {\"version\": \"2.0\"}, \"scene\": 0, \"scenes\": [{\"nodes\": [0]}], \"nodes\": ["
  for (i = 0; i < n - 1; i++) printf "{\"children\": [%d]}, ", i + 1
  printf "{\"mesh\": 0}], \"meshes\": [{\"primitives\": [{\"attributes\": {\"POSITION\": 0}}]}], "
  printf "\"accessors\": [{\"bufferView\": 0, \"componentType\": 5126, \"count\": 3, \"type\": \"VEC3\", "
  printf "\"min\": [0, 0, 0], \"max\": [1, 1, 0]}], \"bufferViews\": [{\"buffer\": 0, \"byteLength\": 36}], "
  printf "\"buffers\": [{\"byteLength\": 36, \"uri\": \"data:application/octet-stream;base64,"
  printf "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA\"}]}\n"
}' > "$dir/models/deep.gltf"
# "glTF", version 2, 6020 bytes in all; a JSON chunk of 2^32-1 bytes, of which 6000 follow.
{ printf 'glTF\002\000\000\000\204\027\000\000\377\377\377\377JSON'; head -c 6000 /dev/zero | tr '\0' ' '; } \
  > "$dir/models/huge_chunk.glb"
printf 'start Empty\nframes 3\nexpect active Deep true\n' > "$dir/play.scn"

status=0
out=$("$bin" --check-content "$dir" 2>&1)
code=$?
printf '%s\n' "$out"
[ "$code" -eq 1 ] || { echo "expected --check-content to exit 1, got $code" >&2; status=1; }
for says in \
  "assets.json: \"Deep\": the model file $dir/models/deep.gltf: its nodes are nested more than 128 deep" \
  "assets.json: \"HugeChunk\": the model file $dir/models/huge_chunk.glb: its JSON chunk says it is 4294967295 bytes long, but only 6000 follow"; do
  grep -qF "$says" <<<"$out" || { echo "expected --check-content to say: $says" >&2; status=1; }
done
out=$("$bin" --headless --scenario "$dir/play.scn" --content "$dir" 2>&1)
code=$?
printf '%s\n' "$out"
[ "$code" -eq 0 ] || { echo "expected the headless run to exit 0, got $code" >&2; status=1; }
exit $status
