/*
 * Registers the render types and assets that tests look up.
 */
#pragma once
#include "engine/core/world.h"
#include "engine/render/register.h"

namespace sr::test {
inline void setupRender() {
  registerRenderTypes(Registry::instance());
  registerRenderAssets();
}
}  // namespace sr::test
