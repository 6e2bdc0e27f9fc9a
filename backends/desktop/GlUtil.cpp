/*
 * Builds GLSL programs, vertex arrays and textures for the painters and reads frames back from GL.
 * compileProgram() puts the text from glslPrefix() before both stages, so a dialect change affects
 * just the programs compiled after it. TextureCache holds one entry per path plus a separate
 * record of which files exist, and a failed load is kept like a good one. Shader and image
 * failures are logged and come back as id 0.
 */
#include "backends/desktop/GlUtil.h"

#include <stb/stb_image.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Texture.h"

namespace rw::desktop {

namespace {

GlslDialect gDialect = GlslDialect::Core330;

// Returns 0 after logging, with the failed shader already deleted, so the caller frees just the
// stage that worked.
GLuint compileStage(const char* name, GLenum stage, const std::string& source) {
  const std::string full = glslPrefix() + source;
  const char* text = full.c_str();
  GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    log::error("shader {} ({}): {}", name, stage == GL_VERTEX_SHADER ? "vertex" : "fragment", buf);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

void setGlslDialect(GlslDialect dialect) { gDialect = dialect; }
GlslDialect glslDialect() { return gDialect; }

std::string glslPrefix() {
  if (gDialect == GlslDialect::Es300)
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n"
           "precision highp sampler2DShadow;\nprecision mediump samplerCube;\n";
  return "#version 330 core\n";
}

GLuint compileProgram(const char* name, const std::string& vs, const std::string& fs) {
  GLuint v = compileStage(name, GL_VERTEX_SHADER, vs);
  GLuint f = compileStage(name, GL_FRAGMENT_SHADER, fs);
  // Both stages are compiled before this test, so one run logs the errors of both.
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // The program keeps its attached shaders alive; these calls just mark them, and GL frees them
  // with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
    log::error("shader {} (link): {}", name, buf);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

VertexArray makeVertexArray(const void* vertices, size_t vertexBytes, GLsizei stride,
                            std::initializer_list<VertexAttrib> attribs, const void* indices,
                            size_t indexBytes, GLuint instancedFirst, GLuint instancedCount) {
  VertexArray a;
  glGenVertexArrays(1, &a.vao);
  // The array is bound first because it records the attribute pointers and the index buffer
  // binding made below.
  glBindVertexArray(a.vao);
  glGenBuffers(1, &a.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, a.vbo);
  if (vertices)
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertices, GL_STATIC_DRAW);
  for (const VertexAttrib& v : attribs) {
    glEnableVertexAttribArray(v.location);
    glVertexAttribPointer(v.location, v.components, v.type, v.normalized ? GL_TRUE : GL_FALSE,
                          stride, reinterpret_cast<void*>(v.offset));
  }
  // Pointers for these are left to the draw code. With instancedFirst 3 and instancedCount 4,
  // locations 3 to 6 advance once per instance.
  for (GLuint i = instancedFirst; i < instancedFirst + instancedCount; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribDivisor(i, 1);
  }
  if (indices) {
    glGenBuffers(1, &a.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, a.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), indices,
                 GL_STATIC_DRAW);
  }
  glBindVertexArray(0);
  return a;
}

// Zeroing the struct at the end makes a second call a no-op.
void release(VertexArray& a) {
  if (a.vao) glDeleteVertexArrays(1, &a.vao);
  if (a.vbo) glDeleteBuffers(1, &a.vbo);
  if (a.ibo) glDeleteBuffers(1, &a.ibo);
  a = VertexArray{};
}

// The key is path alone, so root must stay the same until clear(). The returned reference survives
// later insertions, as unordered_map does not move its elements, but not clear().
const GlTexture& TextureCache::get(const std::filesystem::path& root, const std::string& path) {
  auto it = textures_.find(path);
  if (it != textures_.end()) return it->second;
  GlTexture t;
  const std::filesystem::path file = textureFile(root, path);
  int w = 0, h = 0, n = 0;
  unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 4);
  if (!pixels) {
    log::warn("texture {}: cannot read {} ({})", path, file.string(), stbi_failure_reason());
  } else {
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
    // One mip level per lookup: widgets are drawn near their texture's size, and trilinear
    // filtering would double the cost of every textured pixel on a software rasteriser.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Repeat, so widgets can scroll their uv rectangle.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    t.width = w;
    t.height = h;
    stbi_image_free(pixels);
  }
  // A failed load is stored too, with id 0 and size 0 x 0, so the disk is not tried again.
  return textures_.emplace(path, t).first->second;
}

bool TextureCache::exists(const std::filesystem::path& root, const std::string& path) {
  auto it = exists_.find(path);
  if (it != exists_.end()) return it->second;
  std::error_code ec;
  // The error_code overload turns a failed lookup into false instead of an exception. The answer
  // is cached, so a file added later is not seen until clear().
  const bool e = std::filesystem::is_regular_file(textureFile(root, path), ec);
  if (!e) log::debug("texture {}: no file; drawn as a plain rounded shape", path);
  return exists_.emplace(path, e).first->second;
}

// Deleting textures needs the context current. The destructor comes here too, so the cache must be
// cleared or destroyed before the context.
void TextureCache::clear() {
  for (auto& [k, t] : textures_)
    if (t.id) glDeleteTextures(1, &t.id);
  textures_.clear();
  exists_.clear();
}

std::vector<unsigned char> readPixelsTopDown(int width, int height) {
  std::vector<unsigned char> rows(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL's first row is the bottom one; image files start at the top.
  const size_t stride = static_cast<size_t>(width) * 4;
  std::vector<unsigned char> tmp(stride);
  // Swaps rows from the outside in. With height 5, rows 0 and 4 then 1 and 3 change places and row
  // 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    unsigned char* a = rows.data() + y * stride;
    unsigned char* b = rows.data() + (height - 1 - y) * stride;
    std::copy(a, a + stride, tmp.data());
    std::copy(b, b + stride, a);
    std::copy(tmp.data(), tmp.data() + stride, b);
  }
  for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;  // the window is opaque
  return rows;
}

}  // namespace rw::desktop
