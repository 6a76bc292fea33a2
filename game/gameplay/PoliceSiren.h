#pragma once
// Flashes the two siren-light materials of a police vehicle while the siren
// is on: both glow in their own "_Color" for 0.2 s, then go dark for 0.2 s.
// The gameplay controller's siren button calls PlaySiren / StopSiren.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/render/material.h"

namespace sr::game {

class PoliceSiren : public Component {
 public:
  // Scene data: the siren-light materials; the first two are flashed.
  std::vector<Ref<Material>> siren;

  void PlaySiren();
  void StopSiren();

  void onFirstFrame() override;

  static void bind(Binder<PoliceSiren>& b);

  static constexpr double kHalfPeriod = 0.2;

 private:
  Sequence flash();
  void glow();
  void darken();
  bool warned_ = false;
};

}  // namespace sr::game
