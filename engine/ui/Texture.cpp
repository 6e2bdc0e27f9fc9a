/*
 * Maps a texture path to its PNG file and reads the picture's size from the first 24 bytes,
 * without decoding the image.
 */
#include "engine/ui/Texture.h"

#include <fstream>

#include "engine/scene/Content.h"

namespace rw {

std::filesystem::path textureFile(const std::filesystem::path& contentRoot,
                                  std::string_view texturePath) {
  std::string p(texturePath);
  // The length test keeps size() - 4 from wrapping around. The comparison is case-sensitive, so
  // "A.PNG" becomes "A.PNG.png".
  if (p.size() < 4 || p.compare(p.size() - 4, 4, ".png") != 0) p += ".png";
  return contentRoot / "textures" / p;
}

Vec2 pngSize(const std::filesystem::path& file) {
  // Signature (8 bytes), then the IHDR chunk: length (4), "IHDR", width and height big-endian.
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24];
  // A file shorter than 24 bytes fails here, like one that cannot be opened.
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return Vec2(0, 0);
  static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i)
    if (h[i] != kSig[i]) return Vec2(0, 0);
  if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return Vec2(0, 0);
  auto be32 = [&](int at) {
    // Widened before shifting, since a byte shifted by 24 as an int could reach the sign bit.
    // Bytes 0, 0, 5, 0 give 1280.
    return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) |
           uint32_t(h[at + 3]);
  };
  return Vec2(static_cast<float>(be32(16)), static_cast<float>(be32(20)));
}

}  // namespace rw
