#pragma once
// Sound data: content/sounds/PATH.wav, loaded by path ("Sfx/Blast") and shared. Samples are
// 16-bit, interleaved by channel; 8-bit and 32-bit float files are converted on load.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace rw {

struct AudioClip {
  std::string name;  // the content path it was loaded by
  int channels = 1;
  int sampleRate = 44100;  // frames per second
  // Empty once an output that keeps its own copy has let them go (AudioClips::releaseSamples);
  // the length stays.
  std::vector<int16_t> samples;
  size_t releasedFrames = 0;

  size_t frames() const {
    if (channels <= 0) return 0;
    return samples.empty() ? releasedFrames : samples.size() / channels;
  }
  double length() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0; }
  // -1..1; 0 once the samples have been let go.
  float sample(size_t frame, int channel) const {
    const size_t i = frame * channels + channel;
    return i < samples.size() ? samples[i] / 32768.f : 0.f;
  }
};

// Decodes a RIFF WAVE file: PCM 8 or 16 bit, IEEE float 32 bit, one or two channels (also the
// extensible header with those formats). Null with a reason in `error` for anything else or a
// truncated file; never reads past the buffer.
std::shared_ptr<AudioClip> decodeWav(std::span<const uint8_t> bytes, std::string name,
                                     std::string& error);
std::shared_ptr<AudioClip> loadWavFile(const std::filesystem::path& file, std::string name,
                                       std::string& error);

class AudioClips {
 public:
  // content/sounds/PATH.wav (".wav" may be given), loaded once and kept for the run. A missing
  // or bad file logs an error (once) and gives null.
  static std::shared_ptr<const AudioClip> find(const std::string& path);
  // The same, throwing ContentError "content/sounds/PATH.wav:0: reason" instead of logging.
  static std::shared_ptr<const AudioClip> load(const std::string& path);
  static void clearCache();
  // For an output that has copied every form of a clip it may play: the loaded copy of the
  // samples is freed for the rest of the run. Clips made in memory are left as they are.
  static void releaseSamples(const AudioClip* clip);
};

// A clip field by content path. Reading a scene loads the clip at once, so a bad sound stops the
// load with the scene's file and line. Code may also hand a clip made in memory.
class ClipRef {
 public:
  ClipRef() = default;
  ClipRef(std::string path) : path_(std::move(path)) {}
  ClipRef(const char* path) : path_(path) {}
  ClipRef(std::shared_ptr<const AudioClip> clip)
      : path_(clip ? clip->name : std::string()), cached_(std::move(clip)), resolved_(true) {}

  const std::string& path() const { return path_; }
  bool empty() const { return path_.empty() && !cached_; }
  // Null when empty or bad (logged once). Resolved once per ref.
  std::shared_ptr<const AudioClip> get() const;
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ClipRef& o) const { return path_ == o.path_ && get() == o.get(); }

 private:
  std::string path_;
  mutable std::shared_ptr<const AudioClip> cached_;
  mutable bool resolved_ = false;
};

template <>
struct FieldCodec<ClipRef> {
  static void read(const Json& v, ClipRef& out, ReadContext& ctx);
  static Json write(const ClipRef& v) { return v.path().empty() ? Json() : Json(v.path()); }
};

}  // namespace rw
