#pragma once
// A notice the player dismisses with its OK button (the garage's "no video
// available" notice, which nothing else closes).
#include "engine/core/reflect.h"

namespace sr::game {

class NoticeDialog : public Component {
 public:
  // Hides the notice's own object.
  void Dismiss() { object().setActive(false); }

  static void bind(Binder<NoticeDialog>& b) { b.op("Dismiss", &NoticeDialog::Dismiss); }
};

}  // namespace sr::game
