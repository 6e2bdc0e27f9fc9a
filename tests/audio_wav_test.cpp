/*
 * Checks WAV decoding on files assembled byte by byte in memory, then sound lookup on real files
 * in a temporary content folder. The small writers at the top build up a file from integers to
 * chunks to a whole RIFF container, and the decoder tests feed it good, unsupported and cut
 * versions. The fixture further down writes one good and one cut sound to disk, so lookup, scene
 * loading and sample release can be tested through the world's content system.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/scene/Content.h"
#include "tests/process_state.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as RIFF needs, whatever the byte order of the host: 8000 (0x1F40) is written as
// 40 1F. Bits above the low 16 are dropped.
void put16(Bytes& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
// The id must have four characters. The size field leaves out the padding byte: the 3-byte "LIST"
// body is written with size 3 but takes 8 + 3 + 1 = 12 bytes, and a reader that ignores the
// padding would look for the next chunk one byte too early.
void chunk(Bytes& b, const char* id, const Bytes& body) {
  b.insert(b.end(), id, id + 4);
  put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
}

// A RIFF WAVE file; an odd-sized "LIST" chunk before the data checks padding is honoured.
Bytes makeWav(int format, int channels, int rate, int bits, const Bytes& data) {
  Bytes fmt;
  put16(fmt, format);
  put16(fmt, channels);
  put32(fmt, rate);
  // Bytes per second, then bytes per frame: 16-bit stereo at 8000 Hz gives 32000 and 4.
  put32(fmt, rate * channels * bits / 8);
  put16(fmt, channels * bits / 8);
  put16(fmt, bits);
  Bytes body = {'W', 'A', 'V', 'E'};
  chunk(body, "fmt ", fmt);
  chunk(body, "LIST", {'a', 'b', 'c'});
  chunk(body, "data", data);
  Bytes file = {'R', 'I', 'F', 'F'};
  // The RIFF size covers "WAVE" and the chunks, but not the eight bytes of the id and the size
  // itself.
  put32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

Bytes floats(std::initializer_list<float> v) {
  Bytes b;
  for (float f : v) {
    uint32_t u;
    // Copies the bit pattern of the float, where a cast would convert its value.
    std::memcpy(&u, &f, 4);
    put32(b, u);
  }
  return b;
}

TEST(WavReader, DecodesPcmAndFloatFormats) {
  struct Case {
    const char* what;
    Bytes file;
    int channels;
    size_t frames;
    std::vector<int16_t> samples;
  };
  Bytes pcm16;
  // The cast keeps the two's complement bits, so -1000 is stored as 0xFC18.
  for (int16_t s : {0, 1000, -1000, 32767, -32768, 5}) put16(pcm16, static_cast<uint16_t>(s));
  // Samples all come out as signed 16-bit. 8-bit input is unsigned around 128, so 255 becomes 127
  // * 256, and a float beyond full scale, such as 2, is clamped to 32767. In the last case 6 bytes
  // at 4 bytes per frame leave one whole frame.
  const Case cases[] = {
      {"16-bit stereo", makeWav(1, 2, 8000, 16, pcm16), 2, 3, {0, 1000, -1000, 32767, -32768, 5}},
      {"8-bit mono", makeWav(1, 1, 8000, 8, {128, 255, 0}), 1, 3, {0, 127 * 256, -128 * 256}},
      {"float mono",
       makeWav(3, 1, 8000, 32, floats({0.f, 0.5f, -1.f, 2.f})),
       1,
       4,
       {0, 16383, -32768, 32767}},
      // A trailing partial frame is dropped.
      {"16-bit stereo, half a frame over",
       makeWav(1, 2, 8000, 16, {1, 0, 2, 0, 3, 0}),
       2,
       1,
       {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto clip = rw::decodeWav(c.file, "x", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels, c.channels);
    EXPECT_EQ(clip->sampleRate, 8000);
    EXPECT_EQ(clip->frames(), c.frames);
    EXPECT_EQ(clip->samples, c.samples);
    EXPECT_DOUBLE_EQ(clip->length(), c.frames / 8000.0);
  }
}

TEST(WavReader, RejectsBadAndTruncatedFilesWithoutReadingPastThem) {
  const Bytes good = makeWav(1, 1, 8000, 16, Bytes(200, 0));
  struct Case {
    const char* what;
    Bytes file;
    std::string error;
  };
  // The cuts follow the layout of the good file: 12 bytes of RIFF header, 24 of "fmt ", 12 of
  // "LIST", then 8 + 200 of "data". Cutting at 30 lands inside "fmt ", which ends at 36, while
  // keeping 48 bytes stops just before "data". The expected texts are parts of the message,
  // matched with find().
  std::vector<Case> cases = {
      {"empty", {}, "not a RIFF WAVE file"},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a RIFF WAVE"},
      {"cut in the data", Bytes(good.begin(), good.end() - 50),
       "truncated \"data\" chunk (150 of 200"},
      {"cut in the header", Bytes(good.begin(), good.begin() + 30), "truncated \"fmt \" chunk"},
      {"24-bit", makeWav(1, 1, 8000, 24, Bytes(30, 0)), "unsupported sample format 1 with 24 bits"},
      {"six channels", makeWav(1, 6, 8000, 16, Bytes(24, 0)), "unsupported channel count 6"},
      {"no data", Bytes(good.begin(), good.begin() + 12 + 24 + 12), "no \"data\" chunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(rw::decodeWav(c.file, "x", error), nullptr);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // Every prefix of a good file fails cleanly or decodes (the sanitizers watch the reads).
  for (size_t n = 0; n < good.size(); ++n) {
    std::string error;
    rw::decodeWav(std::span<const uint8_t>(good.data(), n), "x", error);
  }
}

class SoundFiles : public rwtest::WorldTest {
 protected:
  void SetUp() override {
    // The folder is named after the running test, so tests of this fixture don't share files.
    // Leftovers of an aborted run are removed before it is filled.
    root =
        fs::temp_directory_path() /
        ("rw_sounds_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "sounds" / "Sfx");
    std::ofstream(root / "scenes/build.json") << R"({ "scenes": ["main"] })";
    // 1000 bytes of 16-bit mono are 500 frames, at 1000 Hz half a second.
    Bytes beep = makeWav(1, 1, 1000, 16, Bytes(1000, 0));  // 0.5 s
    std::ofstream(root / "sounds/Sfx/Beep.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(beep.data()),
               static_cast<std::streamsize>(beep.size()));
    // The headers take 56 bytes, so 100 bytes leave 44 of the 1000 bytes the data chunk announces.
    std::ofstream(root / "sounds/Cut.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(beep.data()), 100);
    content = &world.system<rw::Content>();
    content->open(root);
    world.setSceneSource(content);
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
  rw::World world;
  rw::Content* content = nullptr;
};

TEST_F(SoundFiles, ClipsLoadByPathOnceAndBadOnesAreNull) {
  auto beep = rw::AudioClips::find("Sfx/Beep");
  ASSERT_TRUE(beep);
  EXPECT_EQ(beep->name, "Sfx/Beep");
  EXPECT_DOUBLE_EQ(beep->length(), 0.5);
  EXPECT_EQ(beep->sample(10, 0), 0.f);  // nothing left to read, and no read past the end
  // The extension is optional, and both spellings give the same loaded clip.
  EXPECT_EQ(rw::AudioClips::find("Sfx/Beep.wav"), beep);
  // find() answers null for a damaged file just as for a missing one; load() is the call that
  // tells why, by throwing.
  EXPECT_EQ(rw::AudioClips::find("Cut"), nullptr);
  EXPECT_EQ(rw::AudioClips::find("Missing"), nullptr);
  try {
    rw::AudioClips::load("Cut");
    ADD_FAILURE() << "no error";
  } catch (const rw::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("content/sounds/Cut.wav:0: truncated"), std::string::npos)
        << e.what();
  }

  std::ofstream(root / "scenes/main.json") << R"({ "objects": [
  { "name": "Radio", "components": [ { "type": "AudioSource", "clip": "Sfx/Beep" } ] } ] })";
  world.loadSceneNow(0);
  auto* radio = world.find("Radio")->getComponent<rw::AudioSource>();
  EXPECT_TRUE(radio->isPlaying());  // play on awake
  // The name in the scene resolves to the clip already loaded, not to a second copy.
  EXPECT_EQ(radio->clip.get(), beep);

  std::ofstream(root / "scenes/main.json") << R"({ "objects": [
  { "name": "Radio", "components": [ { "type": "AudioSource",
     "clip": "Cut" } ] } ] })";
  try {
    world.loadSceneNow(0);
    ADD_FAILURE() << "no error";
  } catch (const rw::ContentError& e) {
    // The message chains both places: the scene line that names the sound, here the third line of
    // the text above, then the sound's own error.
    EXPECT_NE(std::string(e.what()).find(
                  "content/scenes/main.json:3: sound \"Cut\": content/sounds/Cut.wav:0: truncated"),
              std::string::npos)
        << e.what();
  }
}

TEST_F(SoundFiles, ReleasedSamplesKeepTheLengthAndOnlyLoadedClipsLetGo) {
  auto beep = rw::AudioClips::find("Sfx/Beep");
  ASSERT_TRUE(beep);
  rw::AudioClips::releaseSamples(beep.get());
  EXPECT_TRUE(beep->samples.empty());
  // The frame count is remembered apart from the samples, so length() still works for a clip whose
  // data is gone.
  EXPECT_EQ(beep->frames(), 500u);
  EXPECT_DOUBLE_EQ(beep->length(), 0.5);
  EXPECT_EQ(beep->sample(10, 0), 0.f);  // nothing left to read, and no read past the end
  EXPECT_EQ(rw::AudioClips::find("Sfx/Beep"), beep);

  // This clip was built in code and never came from the lookup, so releaseSamples() must leave its
  // samples alone.
  auto made = std::make_shared<rw::AudioClip>();
  made->samples.assign(500, 1);
  rw::AudioClips::releaseSamples(made.get());
  EXPECT_EQ(made->samples.size(), 500u);
}

}  // namespace
