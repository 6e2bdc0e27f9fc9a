#pragma once
// Small OpenGL helpers shared by the scene and widget painters. Shaders are written once in the
// common subset of GLSL 3.30 core and GLSL ES 3.00; the version line is prepended here, so the
// same sources run on desktop GL and on phones. Main thread, with the context current.
#include <epoxy/gl.h>

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Types.h"

namespace rw::desktop {

enum class GlslDialect { Core330, Es300 };

// Which prefix compileProgram() puts in front of every shader. Set once after the context is made.
void setGlslDialect(GlslDialect dialect);
GlslDialect glslDialect();
std::string glslPrefix();

// Compiles and links; logs the compiler's message and returns 0 on failure.
GLuint compileProgram(const char* name, const std::string& vertexSource,
                      const std::string& fragmentSource);

// One attribute of an interleaved vertex buffer.
struct VertexAttrib {
  GLuint location;
  GLint components;
  GLenum type = GL_FLOAT;
  bool normalized = false;  // integer types read as 0..1
  size_t offset = 0;        // bytes into the vertex
};

// A vertex array with its own vertex buffer and, when indexed, index buffer.
struct VertexArray {
  GLuint vao = 0, vbo = 0, ibo = 0;
};

// Every vertex array is made here. `vertices` may be null (a buffer filled per frame, nothing
// stored yet); `indices` null for unindexed draws. Locations [instancedFirst, instancedFirst +
// instancedCount) are enabled with a divisor of 1: each draw points them into an instance buffer.
// Leaves no vertex array bound.
VertexArray makeVertexArray(const void* vertices, size_t vertexBytes, GLsizei stride,
                            std::initializer_list<VertexAttrib> attribs,
                            const void* indices = nullptr, size_t indexBytes = 0,
                            GLuint instancedFirst = 0, GLuint instancedCount = 0);
template <class V, class I>
VertexArray makeVertexArray(const std::vector<V>& vertices,
                            std::initializer_list<VertexAttrib> attribs,
                            const std::vector<I>& indices, GLuint instancedFirst = 0,
                            GLuint instancedCount = 0) {
  return makeVertexArray(vertices.data(), vertices.size() * sizeof(V), sizeof(V), attribs,
                         indices.data(), indices.size() * sizeof(I), instancedFirst,
                         instancedCount);
}
void release(VertexArray& a);

// An RGBA8 texture read from a PNG (stb_image), rows in file order: v = 0 is the top row.
struct GlTexture {
  GLuint id = 0;
  int width = 0, height = 0;
};

// Content textures by path (Texture.h rules), loaded on first use and kept until clear(). A
// missing or unreadable file is remembered (and logged once) as id 0.
class TextureCache {
 public:
  const GlTexture& get(const std::filesystem::path& contentRoot, const std::string& texturePath);
  // Just whether a file exists for the path; no GL work.
  bool exists(const std::filesystem::path& contentRoot, const std::string& texturePath);
  void clear();
  ~TextureCache() { clear(); }

 private:
  std::unordered_map<std::string, GlTexture> textures_;
  std::unordered_map<std::string, bool> exists_;
};

// Reads pixels of the bound read framebuffer into top-row-first RGBA.
std::vector<unsigned char> readPixelsTopDown(int width, int height);

inline void setUniform(GLint loc, const Mat4& m) {
  if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, &m[0][0]);
}
inline void setUniform(GLint loc, Vec3 v) {
  if (loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
}
inline void setUniform(GLint loc, Vec4 v) {
  if (loc >= 0) glUniform4f(loc, v.x, v.y, v.z, v.w);
}
inline void setUniform(GLint loc, Color c) {
  if (loc >= 0) glUniform4f(loc, c.r, c.g, c.b, c.a);
}
inline void setUniform(GLint loc, float f) {
  if (loc >= 0) glUniform1f(loc, f);
}
inline void setUniform(GLint loc, int i) {
  if (loc >= 0) glUniform1i(loc, i);
}

}  // namespace rw::desktop
