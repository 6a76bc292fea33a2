#pragma once
// The ad façade: every screen asks for its ads here, and the façade decides
// which network serves each request and what is reloaded after a show. It
// holds no ad of its own; the two adapters do.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "game/ads/AdCallback.h"
#include "game/core/singletons.h"

namespace sr::game {

class AdsHandler : public Component {
 public:
  // The registered façade, or nullptr until one has been created.
  static AdsHandler* Instance();

  Ref<SceneObject> AppopenAdDialog;      // shown for 0.9 s before the app-open ad
  Ref<SceneObject> countdownDialog;      // carries an Adcountdown
  AdCallback RewardedAdCompleteCalback;  // run when a rewarded video has paid

  // Banners (primary network only).
  void ShowBannerOnTop();
  void ShowLargeBanner();
  void HideTopBanner();
  void HideLargeBanner();

  // Interstitials.
  void AdmobThenVantix();
  void VantixInterstitial();  // the primary network first as well
  void admobonly();
  void InvokedAdmobOnly();
  void PreloadAdmobInterstitial();
  void ShowLevelFailedAd();

  // App-open ad.
  void ShowAppOpenAd();
  void AppOpenAd();

  // The free-mode countdown before a timed interstitial.
  void ActivatCountingPanel();

  // Rewarded videos.
  void ShowRewardedVideo_Applovin();
  void ShowRewardedVideo_Vantix();
  void VantixRewardedAd();
  // Code only: the action is not scene data.
  void AsssignandGiveReward(AdCallback action);
  void OnUserEarnedRewardCalled();

  // Runs the stored reward callback if it can run; answers whether it ran.
  bool RunRewardCallback();

  void onCreated() override;
  void onFirstFrame() override;

  static void bind(Binder<AdsHandler>& b) {
    b.field("AppopenAdDialog", &AdsHandler::AppopenAdDialog)
        .field("countdownDialog", &AdsHandler::countdownDialog)
        .readOnly("RewardedAdCompleteCalback", &AdsHandler::RewardedAdCompleteCalback);
    b.op("ShowBannerOnTop", &AdsHandler::ShowBannerOnTop)
        .op("ShowLargeBanner", &AdsHandler::ShowLargeBanner)
        .op("HideTopBanner", &AdsHandler::HideTopBanner)
        .op("HideLargeBanner", &AdsHandler::HideLargeBanner)
        .op("AdmobThenVantix", &AdsHandler::AdmobThenVantix)
        .op("VantixInterstitial", &AdsHandler::VantixInterstitial)
        .op("admobonly", &AdsHandler::admobonly)
        .op("InvokedAdmobOnly", &AdsHandler::InvokedAdmobOnly)
        .op("PreloadAdmobInterstitial", &AdsHandler::PreloadAdmobInterstitial)
        .op("ShowLevelFailedAd", &AdsHandler::ShowLevelFailedAd)
        .op("ShowAppOpenAd", &AdsHandler::ShowAppOpenAd)
        .op("AppOpenAd", &AdsHandler::AppOpenAd)
        .op("ActivatCountingPanel", &AdsHandler::ActivatCountingPanel)
        .op("ShowRewardedVideo_Applovin", &AdsHandler::ShowRewardedVideo_Applovin)
        .op("ShowRewardedVideo_Vantix", &AdsHandler::ShowRewardedVideo_Vantix)
        .op("VantixRewardedAd", &AdsHandler::VantixRewardedAd)
        .op("OnUserEarnedRewardCalled", &AdsHandler::OnUserEarnedRewardCalled);
  }

 private:
  void interstitialWithFallback();
  static inline InstanceSlot<AdsHandler> instance_;
};

}  // namespace sr::game
