#pragma once
// What the simulated ad networks put on the screen, as plain state for the
// renderer, plus the record of started shows that scenarios check.
//
// The renderer draws each visible banner as a strip of its size at its anchor
// and, when a full-screen ad is up, a card covering the screen with its title,
// the countdown text and a close button that calls close(). Nothing here
// draws.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/ad_types.h"

namespace sr {

struct BannerDraw {
  std::uint64_t id = 0;
  AdNetworkId network = AdNetworkId::Primary;
  ScreenAnchor anchor = ScreenAnchor::TopCenter;
  int width = 320;  // in density-independent points, as asked by the game
  int height = 50;
  std::string label;     // "Advertisement"
  std::string adUnitId;  // passed through from the game
};

// Ad sizes are density-independent points: a point is a pixel on screens up to
// 720 pixels high and grows with the height above that.
float adPointScale(float screenHeight);

// Where a banner lies on a screen of that size, in pixels from the top-left corner.
struct ScreenBox {
  float x = 0, y = 0, width = 0, height = 0;
};
ScreenBox bannerBox(const BannerDraw& banner, float screenWidth, float screenHeight);

struct FullScreenDraw {
  AdNetworkId network = AdNetworkId::Primary;
  AdFormat format = AdFormat::Interstitial;
  std::string title;  // "Advertisement"
  std::string adUnitId;
  double secondsLeft = 0;     // until the ad ends by itself
  bool rewarded = false;      // pays only when watched to the end
  std::string countdownText;  // "Closes in 4 s" / "Reward in 4 s"
  std::string closeLabel;     // "Close" / "Close (no reward)"
};

// The ad inspector's page, shown until closed.
struct InspectorDraw {
  std::string title;
  std::vector<std::string> lines;
};

// Thread-safe: the primary network's worker and the main loop both use it.
class AdDisplay {
 public:
  // --- for the renderer and the window (main loop) ---
  std::vector<BannerDraw> banners() const;
  std::optional<FullScreenDraw> fullScreen() const;
  std::optional<InspectorDraw> inspector() const;
  // The player pressed the close button: ends the inspector if it is up,
  // else the full-screen ad (a rewarded video closed early pays nothing).
  void close();

  // --- for scenarios ---
  // Shows of FORMAT started on NETWORK since the last mark (banners count
  // each time one comes on screen).
  int shownCount(AdNetworkId network, AdFormat format) const;
  int shownTotal(AdNetworkId network, AdFormat format) const;
  void mark();

  // --- for the networks ---
  void setNow(double realTime);
  double now() const;
  void putBanner(const BannerDraw& banner);  // adds or replaces by network and id
  void removeBanner(AdNetworkId network, std::uint64_t id);
  // Puts a full-screen card up unless one is already up; endsAt is real time.
  // onClose runs (outside the lock) when the player closes it early.
  bool beginFullScreen(const FullScreenDraw& card, double endsAt, std::uint64_t token, std::function<void()> onClose);
  // Takes the card down if it is still the one with this token.
  bool endFullScreen(std::uint64_t token);
  bool fullScreenBusy() const;
  void setInspector(std::optional<InspectorDraw> page);
  void countShown(AdNetworkId network, AdFormat format);

 private:
  struct Card {
    FullScreenDraw draw;
    double endsAt = 0;
    std::uint64_t token = 0;
    std::function<void()> onClose;
  };
  mutable std::mutex mutex_;
  double now_ = 0;
  std::vector<BannerDraw> banners_;
  std::optional<Card> card_;
  std::optional<InspectorDraw> inspector_;
  std::array<std::array<int, kAdFormatCount>, kAdNetworkCount> shown_{};
  std::array<std::array<int, kAdFormatCount>, kAdNetworkCount> atMark_{};
};

}  // namespace sr
