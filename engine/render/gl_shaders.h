#pragma once
// GLSL 3.30 sources of the built-in programs. Uniforms whose names start with
// an underscore are material properties, filled by name from the material.
namespace sr::glsl {

inline constexpr const char* kHeader = "#version 330 core\n";

// Mesh vertex stage shared by the lit, unlit and water programs; per-instance
// model and normal matrices, or none for runs merged in world space (MERGED).
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
#ifndef MERGED
layout(location = 3) in mat4 a_model;
layout(location = 7) in mat3 a_normalMatrix;
#endif
uniform mat4 u_viewProj;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
#ifdef SHADOWS
// Where the sun's shadow map is read, a texel off the surface so that it does not shadow
// itself: affine in the world position, so interpolating it is exact and saves each pixel a
// matrix product.
uniform mat4 u_shadowMatrix;
uniform float u_shadowOffset;
out vec3 v_shadow;
#endif
void main() {
#ifdef MERGED
  vec4 world = vec4(a_position, 1.0);  // merged runs arrive in world space
  v_normal = a_normal;
#else
  vec4 world = a_model * vec4(a_position, 1.0);
  v_normal = a_normalMatrix * a_normal;
#endif
  v_world = world.xyz;
  v_uv = a_uv;
#ifdef SHADOWS
  float len = length(v_normal);
  vec3 lift = len > 1e-6 ? v_normal * (u_shadowOffset / len) : vec3(0.0);
  v_shadow = (u_shadowMatrix * vec4(world.xyz + lift, 1.0)).xyz;
#endif
  gl_Position = u_viewProj * world;
}
)";

// The fog curve, f = mix(exp2(-(k1 d + k2 d^2)), a d + b, linear) with u_fogCurve = (k1, k2, a, b)
// and u_fogLinear set per mode (no fog: all zero, b = 1): one curve for every mode, since a
// software rasteriser runs every branch of an if for each pixel. Put before the lighting code of
// lit fragment stages, and before the particle vertex stage, which fogs per corner.
inline constexpr const char* kFogCurve = R"(
uniform vec3 u_cameraPos;
uniform vec4 u_fogCurve;
uniform float u_fogLinear;
float fogFactor(vec3 world) {
  float dist = distance(world, u_cameraPos);
  return clamp(mix(exp2(-(u_fogCurve.x + u_fogCurve.y * dist) * dist), u_fogCurve.z * dist + u_fogCurve.w, u_fogLinear),
               0.0, 1.0);
}
)";

// Lighting and fog shared by every fragment stage that is lit. Fog stays per
// pixel: roads and ground grids have triangles tens of metres long. The
// point-light loop is compiled only into the twin drawn while the camera has
// lights (POINT_LIGHTS): a software rasteriser runs a loop's body once even
// when the count is zero, and the sun's highlight is left out of the twin
// drawn for materials without gloss (MATTE) for the same reason. Specular
// uses x^n ~ e^(n(x-1)), close where the highlight is, one exponential
// instead of pow()'s logarithm and exponential.
inline constexpr const char* kLightingFragment = R"(
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;
uniform vec3 u_ambient;
uniform int u_lightCount;
uniform vec4 u_lightPosRange[8];
uniform vec3 u_lightColor[8];
uniform vec4 u_lightSpot[8];
uniform vec3 u_fogColor;

vec3 applyFog(vec3 color, vec3 world) { return mix(u_fogColor, color, fogFactor(world)); }

#ifdef SHADOWS
// The sun's shadow map (shadow_pass.h), faded out at the map's edge. Four
// filtered comparisons (each weighs four texels) on a turned square less than a
// texel out: together a ramp about three texels wide, where one comparison
// steps from texel to texel along a slanted edge.
uniform sampler2DShadow u_shadowMap;
uniform float u_shadowTexel;  // one texel, in map coordinates
in vec3 v_shadow;
float sunShadow() {
  vec3 p = v_shadow;
  vec2 e = abs(p.xy * 2.0 - 1.0);
  float t = u_shadowTexel;
  float lit = texture(u_shadowMap, vec3(p.xy + vec2(-0.3, -0.8) * t, p.z)) +
              texture(u_shadowMap, vec3(p.xy + vec2(0.8, -0.3) * t, p.z)) +
              texture(u_shadowMap, vec3(p.xy + vec2(0.3, 0.8) * t, p.z)) +
              texture(u_shadowMap, vec3(p.xy + vec2(-0.8, 0.3) * t, p.z));
  return mix(1.0, lit * 0.25, clamp((1.0 - max(e.x, e.y)) * 10.0, 0.0, 1.0));
}
#endif

float specularPower(float x, float n) { return exp2((x - 1.0) * n * 1.442695); }

vec3 lighting(vec3 albedo, vec3 n, vec3 world, float gloss) {
  vec3 l = -u_sunDir;
  float diff = max(dot(n, l), 0.0);
#ifdef SHADOWS
  diff *= sunShadow();
#endif
  vec3 c = albedo * (u_ambient + diff * u_sunColor);
#ifndef MATTE
  if (gloss > 0.0 && diff > 0.0) {
    vec3 h = normalize(l + normalize(u_cameraPos - world));
    c += specularPower(max(dot(n, h), 0.0), 8.0 + gloss * 120.0) * gloss * 0.5 * u_sunColor;
  }
#endif
#ifdef POINT_LIGHTS
  for (int i = 0; i < u_lightCount; ++i) {
    vec3 d = u_lightPosRange[i].xyz - world;
    float dist = length(d);
    float range = u_lightPosRange[i].w;
    if (dist >= range) continue;
    vec3 ld = d / max(dist, 1e-4);
    float r = dist / range;
    float atten = clamp(1.0 - r * r, 0.0, 1.0) / (1.0 + 25.0 * r * r);
    if (u_lightSpot[i].w > -1.5) {
      float cosAngle = dot(-ld, u_lightSpot[i].xyz);
      atten *= smoothstep(u_lightSpot[i].w, mix(u_lightSpot[i].w, 1.0, 0.2), cosAngle);
    }
    c += albedo * max(dot(n, ld), 0.0) * u_lightColor[i] * atten;
  }
#endif
  return c;
}
)";

inline constexpr const char* kStandardFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
uniform vec4 _Color;
uniform vec4 _EmissionColor;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform float _Glossiness;
out vec4 o_color;
void main() {
#ifdef TEXTURED
  vec4 base = texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw) * _Color;
#else
  vec4 base = _Color;  // the material's texture is plain white: no lookup
#endif
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
#ifdef UNLIT
  vec3 c = base.rgb + _EmissionColor.rgb;
#else
  vec3 c = lighting(base.rgb, n, v_world, _Glossiness) + _EmissionColor.rgb;
#endif
  c = applyFog(c, v_world);
#ifdef TRANSPARENT
  o_color = vec4(c, base.a);
#else
  o_color = vec4(c, 1.0);
#endif
}
)";

// Water: lit base colour with ripples, an optional planar reflection looked up
// through _ProjMatrix (applied to the world position times the object's world
// scale, which cancels the inverse scale folded into the matrix), a foam band
// along the mesh border scaled by _ShoreLineIntensity, and _Alpha when transparent.
inline constexpr const char* kWaterFragment = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
uniform vec4 _Color;
uniform vec4 _ShoreColor;
uniform float _Alpha;
uniform float _ReflectionIntensity;
uniform float _ShoreLineIntensity;
uniform mat4 _ProjMatrix;
uniform sampler2D _ReflectionTex;
uniform float u_time;
uniform vec3 u_objectScale;
out vec4 o_color;
// A parabola per half period: close enough to a sine for ripples, and a
// fraction of its cost on a software rasteriser.
float wave(float x) {
  float f = fract(x * 0.15915494 + 0.5) * 2.0 - 1.0;
  return 4.0 * f * (1.0 - abs(f));
}
void main() {
  vec2 p = v_world.xz;
  vec2 ripple = vec2(wave(p.x * 0.9 + u_time * 1.3) + wave(p.y * 1.7 + u_time * 0.8),
                     wave(p.y * 1.1 - u_time * 1.1 + 1.5707963) + wave(p.x * 1.5 + u_time * 0.7 + 1.5707963)) * 0.25;
  vec3 n = normalize(normalize(v_normal) + vec3(ripple.x, 0.0, ripple.y) * 0.08);
  vec3 v = normalize(u_cameraPos - v_world);
  float rim = 1.0 - max(dot(n, v), 0.0);
  float fresnel = 0.25 + 0.75 * rim * rim * rim;
  vec3 c = lighting(_Color.rgb, n, v_world, 0.8);
#ifdef REFLECTIVE
  vec4 proj = _ProjMatrix * vec4(v_world * u_objectScale, 1.0);
  vec2 uv = proj.xy / max(abs(proj.w), 1e-5) * sign(proj.w) + ripple * 0.012;
  vec3 refl = texture(_ReflectionTex, uv).rgb;
  c = mix(c, refl, clamp(_ReflectionIntensity * (0.5 + fresnel), 0.0, 1.0));
#endif
  float edge = min(min(v_uv.x, 1.0 - v_uv.x), min(v_uv.y, 1.0 - v_uv.y));
  float foam = (1.0 - smoothstep(0.0, 0.03, edge)) * clamp(_ShoreLineIntensity * 0.2, 0.0, 1.0);
  c = mix(c, _ShoreColor.rgb, foam);
  c = applyFog(c, v_world);
#ifdef TRANSPARENT
  o_color = vec4(c, clamp(_Alpha + foam * (1.0 - _Alpha), 0.0, 1.0));
#else
  o_color = vec4(c, 1.0);
#endif
}
)";

// Procedural sky on a full-screen triangle: ground, horizon and zenith
// colours, a sun disc toward the directional light, clouds drifting with the
// wind (_CloudCover, 0 for none), all times _Tint * 2 (a mid-grey tint leaves
// the sky as it is); with fog on, the horizon fades into the fog's colour so
// the distance meets the sky without a seam.
inline constexpr const char* kSkyVertex = R"(
uniform vec3 u_cornerRays[3];  // view rays through the triangle's corners, linear across the screen
out vec3 v_ray;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  v_ray = u_cornerRays[gl_VertexID];
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: drawn last, only where nothing else is
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 v_ray;
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;
uniform vec4 _Color;
uniform vec4 _HorizonColor;
uniform vec4 _GroundColor;
uniform vec4 _Tint;
uniform float _Exposure;
uniform float _CloudCover;
uniform vec2 u_sunEdge;  // cosines of the sun disc's outer and inner edge, from _SunSize
uniform sampler2D u_clouds;  // tiling noise: large shapes in red, three times finer in green
uniform vec2 u_cloudDrift;   // moved by the wind over time
uniform vec3 u_fogColor;
uniform float u_skyFog;      // 1 with fog on, else 0
out vec4 o_color;
void main() {
  vec3 dir = normalize(v_ray);
  float h = dir.y;
  // Square roots shape the gradients (toward the zenith, and more steeply toward the ground).
  float t = sqrt(clamp(abs(h), 0.0, 1.0));
  vec3 sky = h >= 0.0 ? mix(_HorizonColor.rgb, _Color.rgb, t) : mix(_HorizonColor.rgb, _GroundColor.rgb, sqrt(t));
  float s = dot(dir, -u_sunDir);
  float up = max(h, 0.0);
  // Clouds on a flat layer overhead: one divide and one read; thinned toward the horizon.
  vec2 uv = dir.xz * (0.35 / (up + 0.12));
  vec2 octaves = texture(u_clouds, uv + u_cloudDrift).rg;
  float n = octaves.r * 0.65 + octaves.g * 0.35;
  float edge = 1.0 - _CloudCover;
  float cloud = clamp((n - edge) * 3.5, 0.0, 1.0) * clamp(up * 6.0, 0.0, 1.0) * step(0.001, _CloudCover);
  vec3 cloudColor = mix(_HorizonColor.rgb, vec3(1.0), 0.75) * (0.82 + 0.18 * clamp(s, 0.0, 1.0));
  sky = mix(sky, cloudColor, cloud * 0.9);
  sky += u_sunColor * smoothstep(u_sunEdge.x, u_sunEdge.y, s) * step(0.0, h) * (1.0 - cloud);
  vec3 c = sky * _Tint.rgb * 2.0 * _Exposure;
  float haze = u_skyFog * (1.0 - clamp(abs(h) * 10.0, 0.0, 1.0));  // a band a few degrees either side
  o_color = vec4(mix(c, u_fogColor, haze), 1.0);
}
)";

// The scaled 3D view onto the window: one triangle over the screen, nearest texel.
inline constexpr const char* kPresentVertex = R"(
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline constexpr const char* kPresentFragment = R"(
uniform sampler2D u_image;
uniform vec2 u_scale;  // image pixels per window pixel
uniform ivec2 u_max;
out vec4 o_color;
void main() {
  o_color = texelFetch(u_image, min(ivec2(gl_FragCoord.xy * u_scale), u_max), 0);
}
)";

inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_posSize;
layout(location = 2) in float i_fade;
uniform mat4 u_viewProj;
uniform vec3 u_camRight;
uniform vec3 u_camUp;
uniform vec3 u_camForward;
uniform vec3 u_stretch;
uniform int u_streak;
out vec2 v_uv;
out float v_fade;
out float v_fog;
void main() {
  vec3 c = i_posSize.xyz;
  float s = i_posSize.w;
  // A puff fades out as the eye comes within twice its size and is not drawn nearer than half
  // of it: at arm's length one sprite covers the screen, which costs a whole screen of blending
  // and shows only as a smear. Rain and snow are far smaller than any eye distance.
  float nearFade = clamp((distance(c, u_cameraPos) - 0.5 * s) / (1.5 * s), 0.0, 1.0);
  if (nearFade <= 0.0) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);  // every corner outside the view: clipped whole
    v_uv = vec2(0.0);
    v_fade = 0.0;
    v_fog = 1.0;
    return;
  }
  vec3 p;
  if (u_streak == 1) {
    vec3 side = cross(u_stretch, u_camForward);
    side = length(side) > 1e-5 ? normalize(side) : u_camRight;
    p = c + side * a_corner.x * s + u_stretch * a_corner.y;
  } else {
    p = c + (u_camRight * a_corner.x + u_camUp * a_corner.y) * s;
  }
  v_uv = a_corner + 0.5;
  v_fade = i_fade * nearFade;
  v_fog = fogFactor(p);  // fog hardly changes across one sprite: per corner, not per pixel
  gl_Position = u_viewProj * vec4(p, 1.0);
}
)";

inline constexpr const char* kParticleFragment = R"(
in vec2 v_uv;
in float v_fade;
in float v_fog;
uniform vec4 u_color;
uniform vec3 u_fogColor;
uniform int u_streak;
out vec4 o_color;
void main() {
  float a;
  if (u_streak == 1) a = 1.0 - abs(v_uv.x - 0.5) * 2.0;
  else a = 1.0 - smoothstep(0.2, 0.5, length(v_uv - 0.5));
  a *= u_color.a * v_fade;
  if (a <= 0.003) discard;
  o_color = vec4(mix(u_fogColor, u_color.rgb, v_fog), a);
}
)";

}  // namespace sr::glsl
