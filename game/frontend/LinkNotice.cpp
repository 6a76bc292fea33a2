/*
 * Turns a failed attempt to open a link into a timed on-screen message. onCreated hooks the
 * device's failure report, the hook passes address and reason to showFailure, and onUpdate takes
 * the panel down again. shownAt_ ties these steps together: the real time of the latest message,
 * or -1 while none is up.
 */
#include "game/frontend/LinkNotice.h"

namespace sr::game {
namespace {

constexpr std::size_t kShownAddress = 72;

std::string shortened(const std::string& address) {
  if (address.size() <= kShownAddress) return address;
  // The dots count towards the limit: a 100-character address keeps its first 69 and comes out 72
  // long.
  return address.substr(0, kShownAddress - 3) + "...";
}

}  // namespace

std::string linkFailureText(const std::string& address, Device::OpenFailure why) {
  std::string shown = shortened(address);
  switch (why) {
    case Device::OpenFailure::Refused: return "It is not a web or store address:\n" + shown;
    case Device::OpenFailure::NoOpener: return "Nothing here opens links (install xdg-utils):\n" + shown;
    case Device::OpenFailure::OpenerFailed: return "No browser or store app opened it:\n" + shown;
  }
  return shown;
}

void LinkNotice::onCreated() {
  PersistentSingleton<LinkNotice>::onCreated();
  // Only the registered instance goes on to set the hook, so another copy cannot redirect failures
  // to itself.
  if (_instance.tryGet() != this) return;
  if (panel) panel->setActive(false);
  Ref<LinkNotice> self(this);
  // The hook holds a Ref instead of a bare pointer, so a failure reported after the notice is gone
  // is dropped.
  Device::setOpenFailedHook([self](const std::string& address, Device::OpenFailure why) {
    if (LinkNotice* notice = self.tryGet()) notice->showFailure(address, why);
  });
}

void LinkNotice::onDestroyed() {
  if (_instance.tryGet() == this) Device::setOpenFailedHook({});
}

void LinkNotice::showFailure(const std::string& address, Device::OpenFailure why) {
  ShowMessage(linkFailureText(address, why));
}

void LinkNotice::ShowMessage(std::string text) {
  if (title) title->text = "Could not open the link";
  if (detail) detail->text = std::move(text);
  if (panel) panel->setActive(true);
  // A new message restarts the full display time.
  shownAt_ = Time::realTime();
}

void LinkNotice::Hide() {
  if (panel) panel->setActive(false);
  shownAt_ = -1.0;
}

void LinkNotice::onUpdate() {
  if (shownAt_ >= 0.0 && Time::realTime() - shownAt_ >= static_cast<double>(seconds)) Hide();
}

void LinkNotice::bind(Binder<LinkNotice>& b) {
  b.field("panel", &LinkNotice::panel)
      .field("title", &LinkNotice::title)
      .field("detail", &LinkNotice::detail)
      .field("seconds", &LinkNotice::seconds)
      .readOnly("shownAt", &LinkNotice::shownAt_);
  b.op("ShowMessage", &LinkNotice::ShowMessage).op("Hide", &LinkNotice::Hide);
}

}  // namespace sr::game
