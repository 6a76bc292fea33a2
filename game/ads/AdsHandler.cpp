/*
 * Routes the screens' ad requests to the two network adapters. Interstitials and rewarded videos
 * go to the primary network when it has one loaded and otherwise to the second, while banners and
 * the app-open ad use the primary alone. Delayed steps are queued with invoke under the method's
 * name as a string, so renaming such a method means changing that string too. The reward action
 * kept here is run from outside, once a video has paid.
 */
#include "game/ads/AdsHandler.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/device.h"
#include "game/ads/AdmobAds.h"
#include "game/ads/VantixAds.h"

namespace sr::game {
namespace {
// Interstitials are reloaded this long (scaled game time) after each primary show.
constexpr double kInterstitialReloadDelay = 1.2;
constexpr double kAppOpenDialogTime = 0.9;
constexpr double kAdmobOnlyDelay = 1.0;
}  // namespace

AdsHandler* AdsHandler::Instance() { return instance_.tryGet(); }

// The first instance registers itself and outlives scene changes. A later copy only logs and
// returns, so it neither takes over the registration nor gets kept across scenes.
void AdsHandler::onCreated() {
  if (instance_ && instance_.tryGet() != this) {
    Log::error("Already Instance defined");
    return;
  }
  instance_.reset(this);
  world().keepAcrossScenes(&object());
}

void AdsHandler::onFirstFrame() { Device::setSleepTimeout(kSleepNever); }

// Each banner request also hides the other size, so the two are not left on screen together.
void AdsHandler::ShowBannerOnTop() {
  AdmobAds::Instance()->RequestBannerAd();
  HideLargeBanner();
}

void AdsHandler::ShowLargeBanner() {
  AdmobAds::Instance()->RequestLargeBannerAd();
  HideTopBanner();
}

void AdsHandler::HideTopBanner() { AdmobAds::Instance()->HideBannerAd(); }

void AdsHandler::HideLargeBanner() { AdmobAds::Instance()->HideLargeBannerAd(); }

// Asks the primary network first. Only that path queues a reload here, 1.2 s after the show; the
// second adapter requests its own next ad when a show completes. With nothing loaded on either
// side the call does nothing.
void AdsHandler::interstitialWithFallback() {
  AdmobAds* admob = AdmobAds::Instance();
  if (admob->IsInterstitialLoaded()) {
    admob->ShowInterstitialAd();
    invoke("PreloadAdmobInterstitial", kInterstitialReloadDelay);
    return;
  }
  VantixAds* vantix = VantixAds::Instance();
  if (vantix->IsVantixinterstitalAvailable()) vantix->ShowVantixInterstitial();
}

void AdsHandler::AdmobThenVantix() { interstitialWithFallback(); }

void AdsHandler::VantixInterstitial() { interstitialWithFallback(); }

void AdsHandler::admobonly() {
  AdmobAds* admob = AdmobAds::Instance();
  if (!admob->IsInterstitialLoaded()) return;
  admob->ShowInterstitialAd();
  invoke("PreloadAdmobInterstitial", kInterstitialReloadDelay);
}

// Readiness is tested when the delay ends, not now, so an ad that finishes loading within that
// second still counts.
void AdsHandler::InvokedAdmobOnly() { invoke("admobonly", kAdmobOnlyDelay); }

void AdsHandler::PreloadAdmobInterstitial() { AdmobAds::Instance()->RequestAndLoadInterstitialAd(); }

// Uses the second network only. With nothing loaded, this call shows no ad and just starts a load
// for a later one.
void AdsHandler::ShowLevelFailedAd() {
  VantixAds* vantix = VantixAds::Instance();
  if (vantix->IsVantixinterstitalAvailable()) {
    vantix->ShowVantixInterstitial();
  } else {
    vantix->LoadAd();
  }
}

// Availability is checked before the dialog goes up, so players do not see it announce an ad that
// is not there.
void AdsHandler::ShowAppOpenAd() {
  if (!AdmobAds::Instance()->IsAppOpenAdAvailable()) return;
  // The caller (a screen's start-up) goes on whatever the scene data lacks.
  if (SceneObject* dialog = AppopenAdDialog.tryGet()) dialog->setActive(true);
  else Log::warning("AdsHandler: no AppopenAdDialog; the app-open ad comes without it");
  invoke("AppOpenAd", kAppOpenDialogTime);
}

// Queued by ShowAppOpenAd; takes the dialog down before the ad is shown.
void AdsHandler::AppOpenAd() {
  if (SceneObject* dialog = AppopenAdDialog.tryGet()) dialog->setActive(false);
  AdmobAds::Instance()->ShowAppOpenAd();
}

void AdsHandler::ActivatCountingPanel() {
  if (SceneObject* dialog = countdownDialog.tryGet()) dialog->setActive(true);
  else Log::warning("AdsHandler: no countdownDialog; the timed interstitial is skipped");
}

void AdsHandler::ShowRewardedVideo_Applovin() { AdmobAds::Instance()->ShowRewardedAd(); }

void AdsHandler::ShowRewardedVideo_Vantix() { VantixAds::Instance()->ShowVantixRewardedAd(); }

// The primary network's video has precedence, and the second is asked only when the first has none
// ready.
void AdsHandler::VantixRewardedAd() {
  if (AdmobAds::Instance()->isRewardedAdLoaded()) {
    ShowRewardedVideo_Applovin();
  } else if (VantixAds::Instance()->VantixRewardedAdReady()) {
    ShowRewardedVideo_Vantix();
  }
}

void AdsHandler::AsssignandGiveReward(AdCallback action) { RewardedAdCompleteCalback = std::move(action); }

void AdsHandler::OnUserEarnedRewardCalled() {}

bool AdsHandler::RunRewardCallback() { return RewardedAdCompleteCalback.run(); }

}  // namespace sr::game
