/*
 * Starts the primary ad network once, then requests, holds and shows its banner, interstitial,
 * rewarded and app-open ads. Network callbacks log where they run and post the rest to the main
 * loop, where the held ads, status label, hooks and pacing timer are changed. Loading and showing
 * are separate steps: a load stores the ad, and a later show call uses it. The unit identifiers
 * must be settled before the first load, because each load reads them at that moment. A per-frame
 * update also drives the frame-rate label.
 */
#include "game/ads/AdmobAds.h"

#include <cmath>
#include <ctime>
#include <iomanip>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/ads/AdsHandler.h"
#include "game/ads/PacingTimer.h"

namespace sr::game {
namespace {

// The clock sits in a function-local static, so it exists on first use whatever the order of
// static initialisation. The returned reference lets the setter and the reader below share one
// object.
std::function<LocalTime()>& localClock() {
  static std::function<LocalTime()> clock;
  return clock;
}

using Self = Ref<AdmobAds>;

// Runs on the main loop for an adapter that still lives; a failure is one error line.
void onMainLoop(const Self& self, const char* what, std::function<void(AdmobAds&)> work) {
  // The handle is resolved when the task runs, not when it is posted, so an adapter destroyed in
  // between is skipped. Moving `work` into the closure keeps everything it captured alive until
  // then.
  AdEventExecutor::runOnMainLoop([self, what, work = std::move(work)] {
    AdmobAds* ads = self.tryGet();
    if (!ads) return;
    World::guarded(ads, what, [&] { work(*ads); });
  });
}

// A status message from any thread: the line at once, the label (and what
// follows it) on the main loop.
void status(const Self& self, const std::string& message, std::function<void(AdmobAds&)> then = {}) {
  // The log line does not depend on the adapter, so it is written even when the adapter has gone.
  // Label and follow-up share one task: the label is already up to date when `then` runs, and a
  // missing label does not stop it.
  Log::info(message);
  onMainLoop(self, "status", [message, then = std::move(then)](AdmobAds& ads) {
    if (Text* label = ads.statusText.tryGet()) label->text = message;
    if (then) then(ads);
  });
}

std::string paidText(const std::string& label, const AdValue& value) {
  return label + " (currency: " + value.currencyCode + ", value: " + std::to_string(value.value);
}

// A response without information gives an empty string, so the log line simply ends after its
// prefix.
std::string responseText(const std::optional<ResponseInfo>& info) { return info ? info->text() : std::string(); }

}  // namespace

// Passing an empty function puts the system clock back, because `localNow` tests the stored
// function before calling it.
void AdmobAds::setLocalClock(std::function<LocalTime()> clock) { localClock() = std::move(clock); }

LocalTime AdmobAds::localNow() { return localClock() ? localClock()() : std::chrono::system_clock::now(); }

// Entries made with `field` can be set through the binder, while `readOnly` ones are only exposed
// for reading. The quoted names are the outside names of these members, so renaming a C++ member
// must leave its string alone.
void AdmobAds::bind(Binder<AdmobAds>& b) {
  b.field("isTestAdsEnabled", &AdmobAds::isTestAdsEnabled)
      .field("BannerID", &AdmobAds::BannerID)
      .field("LargeBannerID", &AdmobAds::LargeBannerID)
      .field("AndroidInterstitalID", &AdmobAds::AndroidInterstitalID)
      .field("AndroidRewardedVideoID", &AdmobAds::AndroidRewardedVideoID)
      .field("AndroidRewarededInterstitalID", &AdmobAds::AndroidRewarededInterstitalID)
      .field("AndroidAppOpenID", &AdmobAds::AndroidAppOpenID)
      .field("IOSBannerID", &AdmobAds::IOSBannerID)
      .field("IOSInterstitalID", &AdmobAds::IOSInterstitalID)
      .field("IOSRewardedVideoID", &AdmobAds::IOSRewardedVideoID)
      .field("IOSRewarededInterstitalID", &AdmobAds::IOSRewarededInterstitalID)
      .field("IOSAppOpenID", &AdmobAds::IOSAppOpenID)
      .field("testDeviceId", &AdmobAds::testDeviceId)
      .field("requestKeyword", &AdmobAds::requestKeyword)
      .field("testBannerId", &AdmobAds::testBannerId)
      .field("testInterstitialId", &AdmobAds::testInterstitialId)
      .field("testRewardedId", &AdmobAds::testRewardedId)
      .field("testRewardedInterstitialId", &AdmobAds::testRewardedInterstitialId)
      .field("testAppOpenId", &AdmobAds::testAppOpenId)
      .readOnly("APPOPEN_TIMEOUT", &AdmobAds::APPOPEN_TIMEOUT)
      .readOnly("appOpenExpireTime", &AdmobAds::appOpenExpireTime)
      .readOnly("appOpenAd", &AdmobAds::appOpenAd)
      .readOnly("bannerView", &AdmobAds::bannerView)
      .readOnly("LargebannerView", &AdmobAds::LargebannerView)
      .readOnly("interstitialAd", &AdmobAds::interstitialAd)
      .readOnly("rewardedAd", &AdmobAds::rewardedAd)
      .readOnly("rewardedInterstitialAd", &AdmobAds::rewardedInterstitialAd)
      .readOnly("deltaTime", &AdmobAds::deltaTime)
      .readOnly("isShowingAppOpenAd", &AdmobAds::isShowingAppOpenAd)
      .field("OnAdLoadedEvent", &AdmobAds::OnAdLoadedEvent)
      .field("OnAdFailedToLoadEvent", &AdmobAds::OnAdFailedToLoadEvent)
      .field("OnAdOpeningEvent", &AdmobAds::OnAdOpeningEvent)
      .field("OnAdFailedToShowEvent", &AdmobAds::OnAdFailedToShowEvent)
      .field("OnUserEarnedRewardEvent", &AdmobAds::OnUserEarnedRewardEvent)
      .field("OnAdClosedEvent", &AdmobAds::OnAdClosedEvent)
      .field("showFpsMeter", &AdmobAds::showFpsMeter)
      .field("fpsMeter", &AdmobAds::fpsMeter)
      .field("statusText", &AdmobAds::statusText)
      .readOnly("rewardShow", &AdmobAds::rewardShow_)
      .readOnly("rewardPaidFor", &AdmobAds::rewardPaidFor_);
  b.op("RequestBannerAd", &AdmobAds::RequestBannerAd)
      .op("RequestLargeBannerAd", &AdmobAds::RequestLargeBannerAd)
      .op("HideBannerAd", &AdmobAds::HideBannerAd)
      .op("HideLargeBannerAd", &AdmobAds::HideLargeBannerAd)
      .op("DestroyBannerAd", &AdmobAds::DestroyBannerAd)
      .op("DestroyLargeBannerAd", &AdmobAds::DestroyLargeBannerAd)
      .op("RequestAndLoadInterstitialAd", &AdmobAds::RequestAndLoadInterstitialAd)
      .op("IsInterstitialLoaded", &AdmobAds::IsInterstitialLoaded)
      .op("ShowInterstitialAd", &AdmobAds::ShowInterstitialAd)
      .op("DestroyInterstitialAd", &AdmobAds::DestroyInterstitialAd)
      .op("RequestAndLoadRewardedAd", &AdmobAds::RequestAndLoadRewardedAd)
      .op("isRewardedAdLoaded", &AdmobAds::isRewardedAdLoaded)
      .op("ShowRewardedAd", &AdmobAds::ShowRewardedAd)
      .op("IsAppOpenAdAvailable", &AdmobAds::IsAppOpenAdAvailable)
      .op("IfIsAppOpenAdAvailable", &AdmobAds::IfIsAppOpenAdAvailable)
      .op("RequestAndLoadAppOpenAd", &AdmobAds::RequestAndLoadAppOpenAd)
      .op("ShowAppOpenAd", &AdmobAds::ShowAppOpenAd)
      .op("OnAppStateChanged", &AdmobAds::OnAppStateChanged)
      .op("OpenAdInspector", &AdmobAds::OpenAdInspector)
      .op("PrintStatus", &AdmobAds::PrintStatus);
}

// --- start-up -----------------------------------------------------------------

void AdmobAds::onFirstFrame() {
  // A copy in a scene loaded again is destroyed at the end of this frame; only the registered one starts.
  if (_instance.tryGet() != this || startedUp_) return;
  // Set before the work begins, so another first-frame call finds it true and cannot initialise
  // the network twice.
  startedUp_ = true;
  startUp();
}

// The order matters. Test identifiers go in before anything is logged or loaded, the request
// configuration is handed over before the network initialises, and the first loads wait for a
// ready answer.
void AdmobAds::startUp() {
  if (isTestAdsEnabled) {
    // Test mode overwrites the scene's identifiers in place. Clearing `isTestAdsEnabled` later in
    // the run therefore does not bring them back. Both banner sizes share one test unit.
    BannerID = LargeBannerID = IOSBannerID = testBannerId;
    AndroidInterstitalID = IOSInterstitalID = testInterstitialId;
    AndroidRewardedVideoID = IOSRewardedVideoID = testRewardedId;
    AndroidRewarededInterstitalID = IOSRewarededInterstitalID = testRewardedInterstitialId;
    AndroidAppOpenID = IOSAppOpenID = testAppOpenId;
  }
  logIdentifiers();
  PrimaryAds::setPauseAppOnBackground(true);
  RequestConfiguration config;
  // The configured device is listed whether or not `isTestAdsEnabled` is set; that flag only swaps
  // the unit identifiers.
  config.testDeviceIds = {"SIMULATOR", testDeviceId};
  config.tagForChildDirectedTreatment = ChildDirectedTag::Unspecified;
  PrimaryAds::setRequestConfiguration(config);
  Self self(this);
  PrimaryAds::initialize([self](const InitializationStatus& result) {
    if (!result.ready) {
      // Nothing can load from a network that did not start; say so instead of "complete".
      Log::error("Initialization failed: " + result.description);
      // Only the text is copied into the task, because `result` is a reference that may no longer
      // be valid when the main loop gets to it.
      onMainLoop(self, "start-up", [text = result.description](AdmobAds& ads) {
        if (Text* label = ads.statusText.tryGet()) label->text = "Initialization failed: " + text;
      });
      return;
    }
    Log::info("Initialization complete.");
    onMainLoop(self, "start-up", [](AdmobAds& ads) {
      if (Text* label = ads.statusText.tryGet()) label->text = "Initialization complete.";
      // Banners are not requested here; they wait for an explicit call. Each of these requests
      // posts its own status message, which replaces the label text just set.
      ads.RequestAndLoadAppOpenAd();
      ads.RequestAndLoadInterstitialAd();
      ads.RequestAndLoadRewardedAd();
    });
  });
}

// Called after the test-mode substitution, so the line shows the units that loads will really use.
void AdmobAds::logIdentifiers() const {
  Log::info("Primary ad network units: banner " + BannerID + ", large banner " + LargeBannerID + ", interstitial " +
            AndroidInterstitalID + ", rewarded " + AndroidRewardedVideoID + ", app open " + AndroidAppOpenID +
            "; test device " + testDeviceId + (isTestAdsEnabled ? " (test ads)" : ""));
}

// Built anew for every load, so a changed `requestKeyword` takes effect from the next request on.
AdRequest AdmobAds::freshRequest() const { return AdRequest{{requestKeyword}}; }

void AdmobAds::PrintStatus(const std::string& message) { status(Self(this), message); }

void AdmobAds::raise(std::vector<Binding>& hook, const char* name) {
  // A copy: a listener may change the list.
  std::vector<Binding> listeners = hook;
  // Each listener is guarded on its own, so one that fails does not keep the later ones from
  // running.
  for (const Binding& listener : listeners) World::guarded(this, name, [&] { listener.invoke(); });
}

// --- banners ------------------------------------------------------------------

void AdmobAds::replaceBanner(std::shared_ptr<BannerView>& slot, const std::string& unit, AdSize size,
                             AdPosition position) {
  PrintStatus("Requesting Banner ad.");
  if (slot) {
    // The old view is destroyed explicitly before the slot is emptied, so the slot never refers to
    // two banners and the old one is gone before its successor is created.
    slot->destroy();
    slot.reset();
  }
  // If no view can be created the slot stays null, and later hide or destroy calls for it do
  // nothing.
  slot = BannerView::create(unit, size, position);
  if (!slot) return;
  Self self(this);
  BannerEvents events;
  events.loaded = [self] {
    // Both banner sizes raise the same hooks, so a listener cannot tell from the hook alone which
    // banner loaded.
    status(self, "Banner ad loaded.", [](AdmobAds& a) { a.raise(a.OnAdLoadedEvent, "OnAdLoadedEvent"); });
  };
  events.failedToLoad = [self](const AdError& error) {
    status(self, "Banner ad failed to load with error: " + error.message,
           [](AdmobAds& a) { a.raise(a.OnAdFailedToLoadEvent, "OnAdFailedToLoadEvent"); });
  };
  events.fullScreenOpened = [self] {
    status(self, "Banner ad opening.", [](AdmobAds& a) { a.raise(a.OnAdOpeningEvent, "OnAdOpeningEvent"); });
  };
  events.fullScreenClosed = [self] {
    status(self, "Banner ad closed.", [](AdmobAds& a) { a.raise(a.OnAdClosedEvent, "OnAdClosedEvent"); });
  };
  events.paid = [self](const AdValue& value) { status(self, paidText("Banner ad received a paid event.", value)); };
  // Handlers go in before the load starts, so an answer that comes at once is not missed.
  slot->setEvents(std::move(events));
  slot->loadAd(freshRequest());
}

// The two banners use separate slots and positions: requesting one leaves the other on screen.
void AdmobAds::RequestBannerAd() { replaceBanner(bannerView, BannerID, kBannerSize, AdPosition::Top); }

void AdmobAds::RequestLargeBannerAd() {
  replaceBanner(LargebannerView, LargeBannerID, kMediumRectangleSize, AdPosition::TopRight);
}

void AdmobAds::HideBannerAd() {
  // Hiding keeps the view in its slot. Within this adapter a banner comes back through a new
  // request, which replaces the hidden view.
  if (bannerView) bannerView->hide();
}

void AdmobAds::HideLargeBannerAd() {
  if (LargebannerView) LargebannerView->hide();
}

void AdmobAds::DestroyBannerAd() {
  if (!bannerView) return;
  bannerView->destroy();
  // Emptying the slot makes a second call harmless, including the one made when the adapter is
  // destroyed.
  bannerView.reset();
}

void AdmobAds::DestroyLargeBannerAd() {
  if (!LargebannerView) return;
  LargebannerView->destroy();
  LargebannerView.reset();
}

// --- interstitial -------------------------------------------------------------

void AdmobAds::RequestAndLoadInterstitialAd() {
  PrintStatus("Requesting Interstitial ad.");
  // The held ad is given up before the answer is known. Until a new ad is stored
  // `IsInterstitialLoaded` answers false, and after a failed load it stays false until another
  // request succeeds.
  releaseInterstitial();
  Self self(this);
  InterstitialAd::load(AndroidInterstitalID, freshRequest(),
                       [self](const std::shared_ptr<InterstitialAd>& ad, std::optional<AdError> error) {
                         if (error) {
                           // A failed load is only logged; neither the status label nor a hook
                           // hears of it.
                           Log::error("Interstitial ad failed to load an ad with error : " + error->text());
                           return;
                         }
                         if (!ad) {
                           Log::error("Unexpected error: Interstitial load event fired with null ad and null error.");
                           return;
                         }
                         Log::info("Interstitial ad loaded with response : " + responseText(ad->responseInfo()));
                         // The task holds a shared pointer, which keeps the new ad alive between
                         // the network's callback and the moment the main loop stores it.
                         onMainLoop(self, "interstitial loaded", [ad](AdmobAds& a) {
                           a.releaseInterstitial();  // a second answer replaces the first
                           a.interstitialAd = ad;
                           a.attachInterstitialHandlers(ad);
                         });
                       });
}

void AdmobAds::releaseInterstitial() {
  if (!interstitialAd) return;
  // One on screen is let finish, so its closing still restarts the pacing
  // timer; it is released when it closes.
  if (interstitialAd == showingInterstitial_) {
    // Only the held slot is emptied; `showingInterstitial_` still owns the ad. Example: ad A is on
    // screen and a new load is requested, so `interstitialAd` becomes null. When A closes it
    // differs from the held slot, and `ended` destroys it.
    interstitialAd.reset();
    return;
  }
  interstitialAd->destroy();
  interstitialAd.reset();
}

void AdmobAds::attachInterstitialHandlers(const std::shared_ptr<InterstitialAd>& ad) {
  Self self(this);
  // The ad stores these handlers, so a shared pointer captured here would make the ad own itself
  // and never be freed.
  std::weak_ptr<InterstitialAd> weakAd = ad;
  auto ended = [weakAd](AdmobAds& a) {
    auto shown = weakAd.lock();
    // Ends a given show once: a repeated closing or failure finds `showingInterstitial_` already
    // cleared and changes nothing. The local `shown` keeps the ad alive through the reset below.
    if (!shown || shown != a.showingInterstitial_) return;
    a.showingInterstitial_.reset();
    if (shown != a.interstitialAd) shown->destroy();  // released while it showed
  };
  FullScreenEvents events;
  events.failedToShow = [self, ended](const AdError& error) {
    status(self, "Interstitial ad failed to load with error: " + error.message, [ended](AdmobAds& a) {
      // Runs before the hook, so a listener that requests a new interstitial finds no ad marked as
      // showing, and the old one can be destroyed normally.
      ended(a);
      a.raise(a.OnAdFailedToLoadEvent, "OnAdFailedToLoadEvent");
    });
  };
  events.opened = [self] {
    status(self, "Interstitial ad opening.", [](AdmobAds& a) {
      // Pacing stops while the ad covers the game. The closing handler resets and starts the
      // timer, so time spent watching does not count towards the next ad.
      changePacingTimer([](AdvirtismentTimer& t) { t.Stop(); });
      a.raise(a.OnAdOpeningEvent, "OnAdOpeningEvent");
    });
  };
  events.closed = [self, ended] {
    status(self, "Interstitial ad closed.", [ended](AdmobAds& a) {
      ended(a);
      changePacingTimer([](AdvirtismentTimer& t) {
        t.Reset();
        t.Start();
      });
      a.raise(a.OnAdClosedEvent, "OnAdClosedEvent");
    });
  };
  events.impression = [self] { status(self, "Interstitial ad recorded an impression."); };
  events.paid = [self](const AdValue& value) {
    status(self, paidText("Interstitial ad received a paid event.", value));
  };
  ad->setEvents(std::move(events));
}

bool AdmobAds::IsInterstitialLoaded() { return interstitialAd && interstitialAd->canShowAd(); }

void AdmobAds::ShowInterstitialAd() {
  if (!IsInterstitialLoaded()) {
    PrintStatus("Interstitial ad is not ready yet.");
    return;
  }
  // Recorded before `show`, because the event handlers and `releaseInterstitial` compare against
  // this pointer to know which ad is on screen.
  showingInterstitial_ = interstitialAd;
  interstitialAd->show();
}

void AdmobAds::DestroyInterstitialAd() { releaseInterstitial(); }

// --- rewarded video -----------------------------------------------------------

void AdmobAds::RequestAndLoadRewardedAd() {
  // Unlike an interstitial request, this keeps the held ad until a new one arrives, so a failed
  // load leaves the earlier ad in place.
  PrintStatus("Requesting Rewarded ad.");
  Self self(this);
  RewardedAd::load(AndroidRewardedVideoID, freshRequest(),
                   [self](const std::shared_ptr<RewardedAd>& ad, std::optional<AdError> error) {
                     if (error) {
                       Log::error("Rewarded ad failed to load an ad with error : " + error->text());
                       return;
                     }
                     if (!ad) {
                       Log::error("Unexpected error: Rewarded load event fired with null ad and null error.");
                       return;
                     }
                     Log::info("Rewarded ad loaded with response : " + responseText(ad->responseInfo()));
                     onMainLoop(self, "rewarded loaded", [ad](AdmobAds& a) {
                       a.rewardedAd = ad;
                       a.attachRewardedHandlers(ad);
                     });
                   });
}

// These handlers leave the pacing timer alone and pay nothing. The reward comes through the
// separate callback that `ShowRewardedAd` passes to the ad.
void AdmobAds::attachRewardedHandlers(const std::shared_ptr<RewardedAd>& ad) {
  Self self(this);
  FullScreenEvents events;
  events.failedToShow = [self](const AdError&) {
    status(self, "Reward ad failed to load.",
           [](AdmobAds& a) { a.raise(a.OnAdFailedToLoadEvent, "OnAdFailedToLoadEvent"); });
  };
  events.opened = [self] {
    status(self, "Reward ad opening.", [](AdmobAds& a) { a.raise(a.OnAdOpeningEvent, "OnAdOpeningEvent"); });
  };
  events.closed = [self] {
    status(self, "Reward ad closed.", [](AdmobAds& a) { a.raise(a.OnAdClosedEvent, "OnAdClosedEvent"); });
  };
  events.impression = [self] { status(self, "Reward ad recorded an impression."); };
  events.paid = [self](const AdValue& value) { status(self, paidText("Rewarded ad received a paid event.", value)); };
  ad->setEvents(std::move(events));
}

bool AdmobAds::isRewardedAdLoaded() { return rewardedAd && rewardedAd->canShowAd(); }

void AdmobAds::ShowRewardedAd() {
  if (!rewardedAd) {
    PrintStatus("Rewarded ad is not ready yet.");
    return;
  }
  // Numbers each show so its reward can be matched. The first show gets 1 while `rewardPaidFor_`
  // is 0, so its reward pays and sets that to 1. A repeat then compares 1 <= 1 and is ignored, as
  // is a late reward for show 1 once show 2 has paid.
  std::uint64_t show = ++rewardShow_;
  Self self(this);
  rewardedAd->show([self, show](const Reward& reward) {
    Log::info(reward.text() + "hello World Rewarded Ad!");
    onMainLoop(self, "reward", [show](AdmobAds& a) {
      // One payment per show, whatever the network reports.
      if (show <= a.rewardPaidFor_) {
        Log::warning("Rewarded ad: a second reward for the same video was ignored");
        return;
      }
      // Recorded before the callback runs, so a callback that fails or starts another video cannot
      // make this show pay twice.
      a.rewardPaidFor_ = show;
      if (AdsHandler* handler = AdsHandler::Instance()) handler->RunRewardCallback();
    });
  });
}

// --- app-open ad --------------------------------------------------------------

bool AdmobAds::IsAppOpenAdAvailable() {
  if (isShowingAppOpenAd || !appOpenAd || !appOpenAd->canShowAd()) return false;
  // The limit itself is already too late: an ad that expires at 12:00:00 is refused at exactly
  // that time.
  return localNow() < appOpenExpireTime;
}

bool AdmobAds::IfIsAppOpenAdAvailable() { return IsAppOpenAdAvailable(); }

void AdmobAds::RequestAndLoadAppOpenAd() {
  PrintStatus("Requesting App Open ad.");
  Self self(this);
  sr::AppOpenAd::load(
      AndroidAppOpenID, freshRequest(), [self](const std::shared_ptr<sr::AppOpenAd>& ad, std::optional<AdError> error) {
        if (error) {
          Log::error("App open ad failed to load an ad with error : " + error->text());
          return;
        }
        if (!ad) {
          Log::error("Unexpected error: App open ad load event fired with  null ad and null error.");
          return;
        }
        Log::info("App open ad loaded with response : " + responseText(ad->responseInfo()));
        onMainLoop(self, "app open loaded", [ad](AdmobAds& a) {
          if (a.appOpenAd && a.appOpenAd != ad && !a.isShowingAppOpenAd) a.appOpenAd->destroy();
          a.appOpenAd = ad;
          // The timeout is a floating-point number of seconds, so it needs an explicit cast to the
          // clock's own ticks. With the default 4 * 60 * 60 = 14400 s, an ad stored at 08:00
          // expires at 12:00. Counting starts when the main loop stores the ad.
          a.appOpenExpireTime = localNow() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                 std::chrono::duration<double>(a.APPOPEN_TIMEOUT));
        });
      });
}

void AdmobAds::attachAppOpenHandlers(const std::shared_ptr<sr::AppOpenAd>& ad) {
  Self self(this);
  std::weak_ptr<sr::AppOpenAd> weakAd = ad;
  auto ended = [weakAd](AdmobAds& a) {
    auto shown = weakAd.lock();
    // Acts only if the ad that ended is still the held one. After the first ending the slot is
    // empty, so a repeated event does nothing.
    if (!shown || shown != a.appOpenAd) return;
    a.isShowingAppOpenAd = false;
    // An app-open ad is used once: closing or failing to show destroys it, and another must be
    // loaded before the next show.
    a.appOpenAd->destroy();
    a.appOpenAd.reset();
  };
  FullScreenEvents events;
  events.closed = [self, ended] { status(self, "App Open ad dismissed.", ended); };
  events.failedToShow = [self, ended](const AdError& error) {
    status(self, "App Open ad failed to present with error: " + error.message, ended);
  };
  events.opened = [self] { status(self, "App Open ad opened."); };
  events.impression = [self] { status(self, "App Open ad recorded an impression."); };
  events.paid = [self](const AdValue& value) { status(self, paidText("App Open ad received a paid event.", value)); };
  ad->setEvents(std::move(events));
}

void AdmobAds::ShowAppOpenAd() {
  // Returns without a status message, since an ad that is missing, expired or already showing is
  // an ordinary case each time the app comes forward.
  if (!IsAppOpenAdAvailable()) return;
  attachAppOpenHandlers(appOpenAd);
  // Set before `show`, which makes `IsAppOpenAdAvailable` false, so a foreground change during the
  // ad cannot start a second show.
  isShowingAppOpenAd = true;
  appOpenAd->show();
}

void AdmobAds::OnAppStateChanged(AppState state) {
  Log::info(std::string("App State is ") + appStateName(state));
  // Other states are only logged. Coming to the foreground posts the show to the main loop, where
  // the held ad may be touched.
  if (state != AppState::Foreground) return;
  onMainLoop(Self(this), "OnAppStateChanged", [](AdmobAds& a) { a.ShowAppOpenAd(); });
}

void AdmobAds::OpenAdInspector() {
  PrintStatus("Open ad Inspector.");
  Self self(this);
  PrimaryAds::openAdInspector([self](std::optional<AdError> error) {
    // No error means the inspector opened; either result reaches both the log and the status
    // label.
    if (error) status(self, "ad Inspector failed to open with error: " + error->text());
    else status(self, "Ad Inspector opened successfully.");
  });
}

// --- frame-rate meter ---------------------------------------------------------

void AdmobAds::onUpdate() {
  Text* meter = fpsMeter.tryGet();
  if (!showFpsMeter) {
    // Applied every frame, so changing `showFpsMeter` takes effect on the next update. While it is
    // off the average is not updated and later resumes from its last value.
    if (meter) meter->object().setActive(false);
    return;
  }
  if (meter) meter->object().setActive(true);
  // Frames over real seconds: a dialog or a result screen slows game time, not the frames.
  deltaTime += (static_cast<float>(world().clock().unscaledDelta) - deltaTime) * 0.1f;
  // Keeps the division below away from zero. The average starts at 0 and moves a tenth of the way
  // each frame, so early readings are too high: with steady 0.02 s frames it is 0.002 and then
  // 0.0038, shown as 500 and 263 fps, before settling near 50.
  if (!meter || deltaTime <= 0.0f) return;
  meter->text = std::to_string(std::lround(1.0 / static_cast<double>(deltaTime))) + " fps";
}

// A duplicate copy returns early while another adapter is registered. The clean-up still runs if
// the registration has already been cleared.
void AdmobAds::onDestroyed() {
  // Held ads leave the screen with their adapter.
  if (this != _instance.tryGet() && _instance) return;
  DestroyBannerAd();
  DestroyLargeBannerAd();
}

}  // namespace sr::game

namespace sr {
Value ValueTraits<game::LocalTime>::to(const game::LocalTime& t) {
  // A default-constructed time point is the clock's epoch and stands for a time that was never
  // set.
  if (t == game::LocalTime{}) return "none";
  std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm local{};
  // Writes into the local `std::tm` instead of the shared buffer that `std::localtime` returns, so
  // a call on another thread cannot overwrite it.
  localtime_r(&seconds, &local);
  std::ostringstream out;
  out << std::put_time(&local, "%Y-%m-%d %H:%M:%S");
  return out.str();
}
}  // namespace sr
