/*
 * Keeps the visible banners, the single full-screen card and the inspector page behind one mutex
 * and hands them out as copies, so a reader holds nothing that another thread can change. Time
 * enters only through setNow, and the countdown is worked out from it on each read. A card goes up
 * with beginFullScreen and comes down through either close() or endFullScreen with its token.
 * Shows are counted as running totals, and mark() copies those totals as the new zero point.
 */
#include "engine/services/ad_display.h"

#include <algorithm>
#include <cmath>

namespace sr {
namespace {
std::size_t ni(AdNetworkId n) { return static_cast<std::size_t>(n); }
std::size_t fi(AdFormat f) { return static_cast<std::size_t>(f); }
}  // namespace

float adPointScale(float screenHeight) { return std::max(1.0f, screenHeight / 720.0f); }

// On a 1280 by 1440 screen the scale is 2, so a 320 by 50 banner becomes 640 by 100; BottomCenter
// then puts it at x 320, y 1340.
ScreenBox bannerBox(const BannerDraw& banner, float screenWidth, float screenHeight) {
  const float dp = adPointScale(screenHeight);
  ScreenBox box;
  box.width = static_cast<float>(banner.width) * dp;
  box.height = static_cast<float>(banner.height) * dp;
  const float centre = (screenWidth - box.width) * 0.5f, right = screenWidth - box.width;
  const float middle = (screenHeight - box.height) * 0.5f, bottom = screenHeight - box.height;
  switch (banner.anchor) {
    case ScreenAnchor::TopLeft: break;
    case ScreenAnchor::TopCenter: box.x = centre; break;
    case ScreenAnchor::TopRight: box.x = right; break;
    case ScreenAnchor::BottomLeft: box.y = bottom; break;
    case ScreenAnchor::BottomCenter:
      box.x = centre;
      box.y = bottom;
      break;
    case ScreenAnchor::BottomRight:
      box.x = right;
      box.y = bottom;
      break;
    case ScreenAnchor::Center:
      box.x = centre;
      box.y = middle;
      break;
  }
  return box;
}

std::vector<BannerDraw> AdDisplay::banners() const {
  std::lock_guard lock(mutex_);
  return banners_;
}

std::optional<FullScreenDraw> AdDisplay::fullScreen() const {
  std::lock_guard lock(mutex_);
  if (!card_) return std::nullopt;
  FullScreenDraw draw = card_->draw;
  // The card stays up until someone ends it, so the clock may pass endsAt; the clamp keeps the
  // countdown from going negative.
  draw.secondsLeft = std::max(0.0, card_->endsAt - now_);
  // Rounded up, so 3.2 seconds left reads "4 s" and 0 appears only once the time has run out.
  auto whole = static_cast<long>(std::ceil(draw.secondsLeft));
  draw.countdownText = (draw.rewarded ? "Reward in " : "Closes in ") + std::to_string(whole) + " s";
  draw.closeLabel = draw.rewarded ? "Close (no reward)" : "Close";
  return draw;
}

std::optional<InspectorDraw> AdDisplay::inspector() const {
  std::lock_guard lock(mutex_);
  return inspector_;
}

void AdDisplay::close() {
  std::function<void()> onClose;
  {
    std::lock_guard lock(mutex_);
    // One press closes one layer: a card under the inspector stays up and needs a second press.
    if (inspector_) {
      inspector_.reset();
      return;
    }
    if (!card_) return;
    // Moved out before the card is destroyed and called after the lock is released, because the
    // mutex is not recursive and the callback may use this display again.
    onClose = std::move(card_->onClose);
    card_.reset();
  }
  if (onClose) onClose();
}

int AdDisplay::shownCount(AdNetworkId network, AdFormat format) const {
  std::lock_guard lock(mutex_);
  return shown_[ni(network)][fi(format)] - atMark_[ni(network)][fi(format)];
}

int AdDisplay::shownTotal(AdNetworkId network, AdFormat format) const {
  std::lock_guard lock(mutex_);
  return shown_[ni(network)][fi(format)];
}

void AdDisplay::mark() {
  std::lock_guard lock(mutex_);
  atMark_ = shown_;
}

void AdDisplay::setNow(double realTime) {
  std::lock_guard lock(mutex_);
  // The clock never runs backwards, even if a caller passes an earlier time.
  now_ = std::max(now_, realTime);
}

double AdDisplay::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

void AdDisplay::putBanner(const BannerDraw& banner) {
  std::lock_guard lock(mutex_);
  // Ids are compared together with the network, so both networks may use the same number. A
  // replaced banner keeps its place in the list.
  auto it = std::find_if(banners_.begin(), banners_.end(),
                         [&](const BannerDraw& b) { return b.id == banner.id && b.network == banner.network; });
  if (it != banners_.end()) *it = banner;
  else banners_.push_back(banner);
}

void AdDisplay::removeBanner(AdNetworkId network, std::uint64_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(banners_, [&](const BannerDraw& b) { return b.id == id && b.network == network; });
}

bool AdDisplay::beginFullScreen(const FullScreenDraw& card, double endsAt, std::uint64_t token,
                                std::function<void()> onClose) {
  std::lock_guard lock(mutex_);
  if (card_) return false;
  card_ = Card{card, endsAt, token, std::move(onClose)};
  return true;
}

bool AdDisplay::endFullScreen(std::uint64_t token) {
  std::lock_guard lock(mutex_);
  // A late end for a card the player already closed carries an old token, so it cannot take down
  // the card that followed.
  if (!card_ || card_->token != token) return false;
  card_.reset();
  return true;
}

bool AdDisplay::fullScreenBusy() const {
  std::lock_guard lock(mutex_);
  return card_.has_value();
}

void AdDisplay::setInspector(std::optional<InspectorDraw> page) {
  std::lock_guard lock(mutex_);
  inspector_ = std::move(page);
}

void AdDisplay::countShown(AdNetworkId network, AdFormat format) {
  std::lock_guard lock(mutex_);
  ++shown_[ni(network)][fi(format)];
}

}  // namespace sr
