#pragma once
// The second ad network, as the game's adapter sees it: start-up with a game
// identifier and a test flag, load and show of named units with listeners,
// the banner's position and show, and "has it started".
//
// Every listener callback arrives on the main loop. A listener must tell the
// network when it goes away (SecondAds::forgetListener), after which nothing
// reaches it.
#include <memory>
#include <string>
#include <type_traits>
#include "engine/core/enum.h"

namespace sr {

enum class SecondInitError { InternalError, InvalidArgument, AdBlockerDetected };
enum class SecondLoadError { InitializeFailed, InternalError, InvalidArgument, NoFill, Timeout };
enum class SecondShowError {
  NotInitialized,
  NotReady,
  VideoPlayerError,
  InvalidArgument,
  NoConnection,
  AlreadyShowing,
  InternalError
};
enum class ShowCompletionState { Skipped, Completed, Indeterminate };
SR_ENUM(BannerPosition, TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight, Center);

// The kinds' names as the network spells them: "NO_FILL", "NOT_READY", ...
const char* errorName(SecondInitError error);
const char* errorName(SecondLoadError error);
const char* errorName(SecondShowError error);
const char* completionName(ShowCompletionState state);  // "SKIPPED", "COMPLETED", "UNKNOWN"

class SecondInitListener {
 public:
  virtual ~SecondInitListener() = default;
  virtual void onInitializationComplete() = 0;
  virtual void onInitializationFailed(SecondInitError error, const std::string& message) = 0;
};

class SecondLoadListener {
 public:
  virtual ~SecondLoadListener() = default;
  virtual void onUnitLoaded(const std::string& unit) = 0;
  virtual void onUnitFailedToLoad(const std::string& unit, SecondLoadError error, const std::string& message) = 0;
};

class SecondShowListener {
 public:
  virtual ~SecondShowListener() = default;
  virtual void onShowFailure(const std::string& unit, SecondShowError error, const std::string& message) = 0;
  virtual void onShowStart(const std::string& unit) = 0;
  virtual void onShowClick(const std::string& unit) = 0;
  virtual void onShowComplete(const std::string& unit, ShowCompletionState state) = 0;
};

// The network itself; HouseSecondAds is ours. Main loop only.
class SecondAdNetwork {
 public:
  virtual ~SecondAdNetwork() = default;
  // Loads asked for before the start-up has finished wait for it.
  virtual void initialize(const std::string& gameId, bool testMode, SecondInitListener* listener) = 0;
  virtual bool isInitialized() const = 0;
  // A unit must be loaded before each show; a show uses the load up.
  virtual void load(const std::string& unit, SecondLoadListener* listener) = 0;
  virtual void show(const std::string& unit, SecondShowListener* listener) = 0;
  virtual void setBannerPosition(BannerPosition position) = 0;
  virtual void showBanner(const std::string& unit) = 0;
  virtual void hideBanner() = 0;
  virtual void forget(const SecondInitListener* listener) = 0;
  virtual void forget(const SecondLoadListener* listener) = 0;
  virtual void forget(const SecondShowListener* listener) = 0;
};

// Static entry points to the installed network. Without one they log an
// error line and answer nothing.
class SecondAds {
 public:
  static void install(std::shared_ptr<SecondAdNetwork> network);
  static void uninstall();
  static std::shared_ptr<SecondAdNetwork> network();

  static void initialize(const std::string& gameId, bool testMode, SecondInitListener* listener);
  static bool isInitialized();
  static void load(const std::string& unit, SecondLoadListener* listener);
  static void show(const std::string& unit, SecondShowListener* listener);
  static void setBannerPosition(BannerPosition position);
  static void showBanner(const std::string& unit);
  static void hideBanner();

  // Drops every pending callback to `object` in each listener role it has.
  template <class T>
  static void forgetListener(const T* object) {
    auto net = network();
    if (!net || !object) return;
    if constexpr (std::is_base_of_v<SecondInitListener, T>) net->forget(static_cast<const SecondInitListener*>(object));
    if constexpr (std::is_base_of_v<SecondLoadListener, T>) net->forget(static_cast<const SecondLoadListener*>(object));
    if constexpr (std::is_base_of_v<SecondShowListener, T>) net->forget(static_cast<const SecondShowListener*>(object));
  }
};

}  // namespace sr
