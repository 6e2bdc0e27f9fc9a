/*
 * Turns WAV bytes into shared 16-bit clips and keeps one result per file, good or bad. A lookup
 * goes from a content path to a cache entry, which reads and decodes the file the first time it is
 * asked for. Failures are stored beside the clips, so the two ways of asking differ only in how
 * they report one: find logs it and gives null, load throws. Clip references resolve through find,
 * and scene reading goes through load so that a bad sound surfaces there.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>
#include <optional>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Content.h"
#include "engine/scene/ContentJson.h"

namespace rw {

// [SECTION] WAV reader

namespace {

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Assembled byte by byte, so the result depends on neither the host's byte order nor the alignment
// of p.
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

constexpr uint16_t kFormatPcm = 1, kFormatFloat = 3, kFormatExtensible = 0xFFFE;

}  // namespace

std::shared_ptr<AudioClip> decodeWav(std::span<const uint8_t> bytes, std::string name,
                                     std::string& error) {
  const size_t size = bytes.size();
  const uint8_t* b = bytes.data();
  if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return nullptr;
  }
  bool haveFormat = false;
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  // Walks the chunks after the 12-byte header. Unknown ones are skipped, and the format is judged
  // only after the walk, so "fmt " and "data" may come in either order.
  for (size_t pos = 12; pos + 8 <= size;) {
    const uint8_t* id = b + pos;
    const size_t chunk = u32(b + pos + 4);
    const size_t body = pos + 8;
    // The loop condition guarantees body <= size, so the subtraction cannot wrap; adding a huge
    // chunk size to body could on a 32-bit size_t.
    if (chunk > size - body) {
      error = "truncated \"" + std::string(reinterpret_cast<const char*>(id), 4) + "\" chunk (" +
              std::to_string(size - body) + " of " + std::to_string(chunk) + " bytes)";
      return nullptr;
    }
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (chunk < 16) {
        error = "\"fmt \" chunk too short";
        return nullptr;
      }
      format = u16(b + body);
      channels = u16(b + body + 2);
      rate = u32(b + body + 4);
      bits = u16(b + body + 14);
      // The extensible header keeps the real format code in the first two bytes of its subformat
      // field, at offset 24, hence the 26 bytes needed.
      if (format == kFormatExtensible && chunk >= 26) format = u16(b + body + 24);
      haveFormat = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      data = b + body;
      dataSize = chunk;
    }
    pos = body + chunk + (chunk & 1);  // chunks are padded to even sizes
  }
  if (!haveFormat) {
    error = "no \"fmt \" chunk";
    return nullptr;
  }
  if (!data) {
    error = "no \"data\" chunk";
    return nullptr;
  }
  if (channels < 1 || channels > 2) {
    error = "unsupported channel count " + std::to_string(channels) + " (mono or stereo)";
    return nullptr;
  }
  if (rate == 0 || rate > 384000) {
    error = "bad sample rate " + std::to_string(rate);
    return nullptr;
  }
  const bool pcm8 = format == kFormatPcm && bits == 8, pcm16 = format == kFormatPcm && bits == 16,
             float32 = format == kFormatFloat && bits == 32;
  if (!pcm8 && !pcm16 && !float32) {
    error = "unsupported sample format " + std::to_string(format) + " with " +
            std::to_string(bits) + " bits (PCM 8 or 16 bit, float 32 bit)";
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->channels = channels;
  clip->sampleRate = static_cast<int>(rate);
  const size_t width = bits / 8;
  // 10 bytes of 16-bit stereo give 10 / 4 * 2 = 4 samples; the odd 2 bytes are dropped. An empty
  // data chunk gives a clip with no samples.
  const size_t count = dataSize / (width * channels) * channels;  // whole frames only
  clip->samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = data + i * width;
    if (pcm8) {
      // 8-bit WAV is unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
      // 32512.
      clip->samples[i] = static_cast<int16_t>((static_cast<int>(s[0]) - 128) * 256);
    } else if (pcm16) {
      clip->samples[i] = static_cast<int16_t>(u16(s));
    } else {
      float f;
      const uint32_t raw = u32(s);
      std::memcpy(&f, &raw, 4);
      // NaN fails both comparisons of the clamp below and would reach the integer cast, so it is
      // zeroed first.
      if (!(f == f)) f = 0;  // NaN
      f = f < -1.f ? -1.f : (f > 1.f ? 1.f : f);
      // The scales differ because int16_t is lopsided: -1 gives -32768, but 1 * 32768 would not
      // fit.
      clip->samples[i] = static_cast<int16_t>(f < 0 ? f * 32768.f : f * 32767.f);
    }
  }
  return clip;
}

std::shared_ptr<AudioClip> loadWavFile(const std::filesystem::path& file, std::string name,
                                       std::string& error) {
  std::string bytes;
  if (!readWholeFile(file, bytes)) {
    error = "cannot read file";
    return nullptr;
  }
  return decodeWav(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                   std::move(name), error);
}

// [SECTION] Clip cache

namespace {

struct CacheEntry {
  std::shared_ptr<AudioClip> clip;
  std::optional<ContentError> error;
  bool logged = false;
};

std::unordered_map<std::string, CacheEntry>& clipCache() {
  static std::unordered_map<std::string, CacheEntry> c;
  return c;
}

CacheEntry& entry(std::string path) {
  // "Sfx/Blast" and "Sfx/Blast.wav" thus share one entry.
  if (path.size() > 4 && path.ends_with(".wav")) path.resize(path.size() - 4);
  const std::filesystem::path root = Content::rootOf(World::current());
  const std::string display = Content::displayName(root, "sounds/" + path + ".wav");
  const std::filesystem::path file = root / "sounds" / (path + ".wav");
  // A failed load leaves its entry too, so the file is not tried again until the cache is cleared.
  auto [it, added] = clipCache().try_emplace(file.string());
  if (added) {
    std::string error;
    bool pathOk = !path.empty() && path.front() != '/';
    // No part may be "..", which keeps the path from climbing out of the sounds folder.
    for (const auto& part : std::filesystem::path(path)) pathOk = pathOk && part != "..";
    if (!pathOk)
      error = "bad sound path";
    else
      it->second.clip = loadWavFile(file, path, error);
    if (!it->second.clip) it->second.error = ContentError(display, 0, error);
  }
  return it->second;
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClips::find(const std::string& path) {
  if (path.empty()) return nullptr;
  CacheEntry& e = entry(path);
  if (e.error && !e.logged) {
    e.logged = true;
    log::error("{}", e.error->what());
  }
  return e.clip;
}

std::shared_ptr<const AudioClip> AudioClips::load(const std::string& path) {
  CacheEntry& e = entry(path);
  if (e.error) throw *e.error;
  return e.clip;
}

// Clips already handed out live on through their shared pointers.
void AudioClips::clearCache() { clipCache().clear(); }

void AudioClips::releaseSamples(const AudioClip* clip) {
  for (auto& [file, e] : clipCache()) {
    if (e.clip.get() != clip || e.clip->samples.empty()) continue;
    // Must come before the swap, since frames() counts from the samples while there are any.
    e.clip->releasedFrames = e.clip->frames();
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<int16_t>().swap(e.clip->samples);
    return;
  }
}

std::shared_ptr<const AudioClip> ClipRef::get() const {
  // Tests a flag rather than cached_, so a lookup that gave null is not repeated.
  if (!resolved_) {
    cached_ = AudioClips::find(path_);
    resolved_ = true;
  }
  return cached_;
}

void FieldCodec<ClipRef>::read(const Json& v, ClipRef& out, ReadContext& ctx) {
  if (v.is_null()) {
    out = ClipRef();
    return;
  }
  if (!v.is_string()) codecFail(ctx, "a sound path", v);
  out = ClipRef(v.get<std::string>());
  if (out.path().empty()) return;
  // The clip itself is not kept here; it stays in the cache, where get() finds it later.
  try {
    AudioClips::load(out.path());
  } catch (const ContentError& e) {
    ctx.fail("sound \"" + out.path() + "\": " + e.what());
  }
}

}  // namespace rw
