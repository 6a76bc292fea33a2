"""A small writer of binary glTF 2.0 (.glb) files built from primitive shapes.

Only what the game's models need: meshes with positions, normals and one UV
set, metallic-roughness materials with an optional embedded PNG base-colour
texture and an emissive colour, and a flat list of named nodes with
translation, rotation (quaternion x, y, z, w) and scale.
"""
import json
import math
import struct
import zlib


def png_rgba(width, height, pixel):
    """PNG bytes of a width x height image; pixel(x, y) returns (r, g, b, a) 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


class Geometry:
    """Triangles with per-vertex normal and UV, built up from shapes."""

    def __init__(self):
        self.pos, self.nrm, self.uv, self.idx = [], [], [], []

    @staticmethod
    def _facing(a, b, c, n):
        u = [b[i] - a[i] for i in range(3)]
        v = [c[i] - a[i] for i in range(3)]
        cr = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        return sum(cr[i] * n[i] for i in range(3)) >= 0

    def quad(self, a, b, c, d, n, uv=((0, 0), (1, 0), (1, 1), (0, 1))):
        """A flat quad; wound counter-clockwise as seen from the side n points to."""
        pts, uvs = [a, b, c, d], list(uv)
        if not self._facing(a, b, c, n):
            pts, uvs = pts[::-1], uvs[::-1]
        base = len(self.pos)
        for p, t in zip(pts, uvs):
            self.pos.append(p)
            self.nrm.append(n)
            self.uv.append(t)
        self.idx += [base, base + 1, base + 2, base, base + 2, base + 3]
        return self

    def tri(self, a, b, c, n):
        pts = [a, b, c] if self._facing(a, b, c, n) else [a, c, b]
        base = len(self.pos)
        for p, t in zip(pts, ((0, 0), (1, 0), (0.5, 1))):
            self.pos.append(p)
            self.nrm.append(n)
            self.uv.append(t)
        self.idx += [base, base + 1, base + 2]
        return self

    def box(self, size, center=(0, 0, 0), uv_scale=(1, 1)):
        """An axis-aligned box; faces wound counter-clockwise seen from outside."""
        sx, sy, sz = (s / 2 for s in size)
        cx, cy, cz = center
        u, v = uv_scale
        uvq = ((0, 0), (u, 0), (u, v), (0, v))
        P = lambda x, y, z: (cx + x * sx, cy + y * sy, cz + z * sz)
        self.quad(P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), (0, 0, 1), uvq)
        self.quad(P(1, -1, -1), P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), (0, 0, -1), uvq)
        self.quad(P(1, -1, 1), P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), (1, 0, 0), uvq)
        self.quad(P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), (-1, 0, 0), uvq)
        self.quad(P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), P(-1, 1, -1), (0, 1, 0), uvq)
        self.quad(P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), (0, -1, 0), uvq)
        return self

    def prism(self, width, height, length, center=(0, 0, 0)):
        """A gable roof: triangle cross-section in x-y, extruded along z."""
        cx, cy, cz = center
        w, h, l = width / 2, height, length / 2
        a, b, c = (cx - w, cy, 0), (cx + w, cy, 0), (cx, cy + h, 0)
        at = lambda p, z: (p[0], p[1], cz + z)
        self.tri(at(a, l), at(b, l), at(c, l), (0, 0, 1))
        self.tri(at(b, -l), at(a, -l), at(c, -l), (0, 0, -1))
        sl = math.hypot(w, h)
        self.quad(at(b, l), at(b, -l), at(c, -l), at(c, l), (h / sl, w / sl, 0))
        self.quad(at(a, -l), at(a, l), at(c, l), at(c, -l), (-h / sl, w / sl, 0))
        return self

    def cylinder(self, radius, length, axis="y", center=(0, 0, 0), segments=16, caps=True, radius2=None):
        """A cylinder (or a cone frustum when radius2 is given) along an axis."""
        r2 = radius if radius2 is None else radius2

        def frame(along, a, b):
            return (a, along, b) if axis == "y" else (along, a, b) if axis == "x" else (a, b, along)

        def place(along, a, b):
            p = frame(along, a, b)
            return (p[0] + center[0], p[1] + center[1], p[2] + center[2])

        h = length / 2
        slope = (radius - r2) / length
        for i in range(segments):
            t0, t1 = 2 * math.pi * i / segments, 2 * math.pi * (i + 1) / segments
            c0, s0, c1, s1 = math.cos(t0), math.sin(t0), math.cos(t1), math.sin(t1)
            nm = frame(slope, (c0 + c1) / 2, (s0 + s1) / 2)
            ln = math.sqrt(sum(x * x for x in nm))
            nm = tuple(x / ln for x in nm)
            uvq = ((i / segments, 0), ((i + 1) / segments, 0), ((i + 1) / segments, 1), (i / segments, 1))
            if r2 > 0:
                self.quad(place(-h, radius * c0, radius * s0), place(-h, radius * c1, radius * s1),
                          place(h, r2 * c1, r2 * s1), place(h, r2 * c0, r2 * s0), nm, uvq)
            else:
                self.tri(place(-h, radius * c0, radius * s0), place(-h, radius * c1, radius * s1), place(h, 0, 0), nm)
            if caps:
                if r2 > 0:
                    self.tri(place(h, 0, 0), place(h, r2 * c0, r2 * s0), place(h, r2 * c1, r2 * s1), frame(1, 0, 0))
                if radius > 0:
                    self.tri(place(-h, 0, 0), place(-h, radius * c0, radius * s0), place(-h, radius * c1, radius * s1),
                             frame(-1, 0, 0))
        return self

    def sphere(self, radius, center=(0, 0, 0), rings=6, segments=10, squash=(1, 1, 1)):
        cx, cy, cz = center
        for r in range(rings):
            p0, p1 = math.pi * r / rings - math.pi / 2, math.pi * (r + 1) / rings - math.pi / 2
            for s in range(segments):
                t0, t1 = 2 * math.pi * s / segments, 2 * math.pi * (s + 1) / segments
                def pt(p, t):
                    n = (math.cos(p) * math.cos(t), math.sin(p), math.cos(p) * math.sin(t))
                    return (cx + radius * squash[0] * n[0], cy + radius * squash[1] * n[1], cz + radius * squash[2] * n[2]), n
                (a, na), (b, nb), (c, nc), (d, nd) = pt(p0, t0), pt(p0, t1), pt(p1, t1), pt(p1, t0)
                mid = pt((p0 + p1) / 2, (t0 + t1) / 2)[1]
                self.quad(a, d, c, b, mid)
        return self


class Model:
    def __init__(self):
        self.materials, self.nodes, self.images = [], [], []
        self._material_index = {}

    def material(self, name, color, roughness=0.6, metallic=0.0, emissive=None, texture_png=None, alpha=None):
        if name in self._material_index:
            return self._material_index[name]
        m = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": list(color) + ([1.0] if len(color) == 3 else []),
                                                    "metallicFactor": metallic, "roughnessFactor": roughness}}
        if emissive:
            m["emissiveFactor"] = list(emissive)
        if texture_png is not None:
            self.images.append(texture_png)
            m["pbrMetallicRoughness"]["baseColorTexture"] = {"index": len(self.images) - 1}
        if alpha is not None:
            m["alphaMode"] = "BLEND"
            m["pbrMetallicRoughness"]["baseColorFactor"][3] = alpha
        self.materials.append(m)
        self._material_index[name] = len(self.materials) - 1
        return self._material_index[name]

    def part(self, name, geometry, material, translation=(0, 0, 0), rotation=(0, 0, 0, 1), scale=(1, 1, 1)):
        self.nodes.append((name, geometry, material, translation, rotation, scale))

    def write(self, path):
        blob = bytearray()
        views, accessors, meshes, nodes = [], [], [], []

        def view(data, target=None):
            while len(blob) % 4:
                blob.append(0)
            views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data)})
            if target:
                views[-1]["target"] = target
            blob.extend(data)
            return len(views) - 1

        def accessor(values, kind, comps):
            if kind == "idx":
                data = struct.pack("<%dI" % len(values), *values)
                accessors.append({"bufferView": view(data, 34963), "componentType": 5125, "count": len(values), "type": "SCALAR"})
            else:
                flat = [c for v in values for c in v]
                data = struct.pack("<%df" % len(flat), *flat)
                acc = {"bufferView": view(data, 34962), "componentType": 5126, "count": len(values),
                       "type": "VEC%d" % comps}
                if kind == "pos":
                    acc["min"] = [min(v[i] for v in values) for i in range(3)]
                    acc["max"] = [max(v[i] for v in values) for i in range(3)]
                accessors.append(acc)
            return len(accessors) - 1

        for name, g, mat, t, r, s in self.nodes:
            # Shapes are authored in the game's left-handed frame (x right, y up, z forward);
            # glTF is right-handed with x to the left, so x is mirrored and every triangle
            # is wound counter-clockwise around its outward normal in glTF's own numbers.
            pos = [(-p[0], p[1], p[2]) for p in g.pos]
            nrm = [(-n[0], n[1], n[2]) for n in g.nrm]
            idx = list(g.idx)
            for i in range(0, len(idx), 3):
                a, b, c = pos[idx[i]], pos[idx[i + 1]], pos[idx[i + 2]]
                if not Geometry._facing(a, b, c, nrm[idx[i]]):
                    idx[i + 1], idx[i + 2] = idx[i + 2], idx[i + 1]
            t = (-t[0], t[1], t[2])
            r = (r[0], -r[1], -r[2], r[3])
            prim = {"attributes": {"POSITION": accessor(pos, "pos", 3), "NORMAL": accessor(nrm, "nrm", 3),
                                   "TEXCOORD_0": accessor(g.uv, "uv", 2)},
                    "indices": accessor(idx, "idx", 1), "material": mat}
            meshes.append({"name": name, "primitives": [prim]})
            node = {"name": name, "mesh": len(meshes) - 1}
            if tuple(t) != (0, 0, 0):
                node["translation"] = list(t)
            if tuple(r) != (0, 0, 0, 1):
                node["rotation"] = list(r)
            if tuple(s) != (1, 1, 1):
                node["scale"] = list(s)
            nodes.append(node)
        images = [{"bufferView": view(png), "mimeType": "image/png"} for png in self.images]
        doc = {"asset": {"version": "2.0", "generator": "sirenroute tools/models"},
               "scene": 0, "scenes": [{"nodes": list(range(len(nodes)))}], "nodes": nodes, "meshes": meshes,
               "materials": self.materials, "accessors": accessors, "bufferViews": views,
               "buffers": [{"byteLength": 0}]}
        if images:
            doc["images"] = images
            doc["textures"] = [{"source": i, "sampler": 0} for i in range(len(images))]
            doc["samplers"] = [{"magFilter": 9729, "minFilter": 9987, "wrapS": 10497, "wrapT": 10497}]
        while len(blob) % 4:
            blob.append(0)
        doc["buffers"][0]["byteLength"] = len(blob)
        js = json.dumps(doc, separators=(",", ":")).encode()
        while len(js) % 4:
            js += b" "
        out = struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(js) + 8 + len(blob))
        out += struct.pack("<II", len(js), 0x4E4F534A) + js
        out += struct.pack("<II", len(blob), 0x004E4942) + bytes(blob)
        with open(path, "wb") as f:
            f.write(out)
