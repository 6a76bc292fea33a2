#pragma once
// Plays voices through the default OpenAL device. OpenAL calls happen on the
// main thread only; the library mixes on a thread of its own.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/backend.h"
#include "engine/core/object.h"

namespace sr {

class OpenALBackend : public AudioBackend {
 public:
  // Opens the default device (or the named one); nullptr with `why` filled
  // when there is none or it will not take a context.
  static std::unique_ptr<OpenALBackend> open(std::string* why = nullptr, const char* deviceName = nullptr);
  ~OpenALBackend() override;

  std::string name() const override { return "openal"; }
  VoiceId start(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) override;
  void stop(VoiceId voice) override;
  void stopAll() override;
  void setParams(VoiceId voice, const VoiceParams& params) override;
  bool isPlaying(VoiceId voice) const override;
  void setListener(const ListenerState& listener) override;
  void advance(double seconds) override;
  int playingVoices() const override;

  std::string deviceName() const { return deviceName_; }

 private:
  OpenALBackend() = default;
  unsigned bufferFor(const std::shared_ptr<const AudioClip>& clip);
  unsigned takeSource();
  void release(unsigned source);
  void apply(unsigned source, const AudioClip& clip, const VoiceParams& params);

  struct Voice {
    unsigned source = 0;
    std::shared_ptr<const AudioClip> clip;
  };
  struct Buffer {
    unsigned buffer = 0;
    std::shared_ptr<const AudioClip> clip;  // keeps the id from being reused while the buffer lives
  };

  void* device_ = nullptr;
  void* context_ = nullptr;
  std::string deviceName_;
  VoiceId nextId_ = 1;
  std::map<VoiceId, Voice> voices_;
  std::map<ObjectId, Buffer> buffers_;
  std::vector<unsigned> freeSources_;
  int sourceCount_ = 0;
};

}  // namespace sr
