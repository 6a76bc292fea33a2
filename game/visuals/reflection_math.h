#pragma once
// The matrices of a planar mirror: reflection about a plane, a plane moved
// into a camera's space, and a projection whose near plane is replaced by an
// arbitrary clip plane. Planes are (n.x, n.y, n.z, d) holding n . p + d = 0;
// matrices act on column vectors.
#include "engine/core/math.h"

namespace sr::game::mirror {

// 1 for a positive value, -1 for a negative one, 0 for zero.
float sgn(float a);

// The reflection through `plane` (its normal must have length 1).
Mat4 reflectionMatrix(const Vec4& plane);

// `plane` through `pos` with `normal`, pushed `offset` along the normal and
// expressed in the space of `worldToCamera`; sideSign flips which side faces.
Vec4 cameraSpacePlane(const Mat4& worldToCamera, const Vec3& pos, const Vec3& normal, float sideSign, float offset);

// `projection` with its near plane replaced by the camera-space plane `clip`
// (row 2 rebuilt from the plane and row 3), so nothing behind the plane draws.
Mat4 obliqueProjection(const Mat4& projection, const Vec4& clip);

// Maps clip space -1..1 to texture space 0..1 on all three axes.
Mat4 clipToTexture();

}  // namespace sr::game::mirror
