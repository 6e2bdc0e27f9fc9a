/*
 * Paints Dear ImGui draw data with OpenGL through two programs, one sampling a texture and one
 * writing the vertex colour alone. init() needs a current ImGui context with its fonts added and
 * must succeed before render(). render() uploads each draw list in turn, sets the scissor per
 * command and, for commands on the font atlas, splits the triangles into runs and picks a program
 * for each. Triangles keep their submitted order, as blending depends on it.
 */
#include "backends/desktop/ImGuiGl.h"

#include <cmath>
#include <cstdint>

#include "backends/desktop/GlUtil.h"

namespace rw::desktop {

namespace {

const char* kVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

const char* kFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";

// Gives the same colour as kFs for triangles on the white texel, since white times the vertex
// colour is the vertex colour. That lets render() choose either program for them.
const char* kSolidFs = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

constexpr unsigned kIndicesPerFlush = 3000;  // see setFlushWithinFrame
// Solid runs smaller than this many pixels are drawn with the textured program (see render).
constexpr float kSolidRunPixels = 20000;

bool sameUv(const ImVec2& a, const ImVec2& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

ImGuiGl::~ImGuiGl() {
  if (program_) glDeleteProgram(program_);
  if (solidProgram_) glDeleteProgram(solidProgram_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (font_) glDeleteTextures(1, &font_);
}

bool ImGuiGl::init() {
  program_ = compileProgram("widgets", kVs, kFs);
  solidProgram_ = compileProgram("solidWidgets", kVs, kSolidFs);
  if (!program_ || !solidProgram_) return false;
  uProj_ = glGetUniformLocation(program_, "uProj");
  uSolidProj_ = glGetUniformLocation(solidProgram_, "uProj");
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
  glUseProgram(0);
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);

  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Coverage only, a quarter of the bytes of the white RGBA atlas; the swizzle makes it read
  // as that atlas (white, alpha = coverage), so the widget shader samples it like any image.
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  glGenTextures(1, &font_);
  glBindTexture(GL_TEXTURE_2D, font_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  for (int c = 0; c < 4; ++c) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + c, swizzle[c]);
  // Rows are one byte per pixel. With the default alignment of 4, a row of 510 pixels would be
  // read as 512 bytes and the glyphs would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(font_)));
  // Read after GetTexDataAsAlpha8(), which builds the atlas when needed and so fixes this
  // position.
  whiteUv_ = io.Fonts->TexUvWhitePixel;
  // Neither the CPU copy of the atlas nor the font files it was built from are needed again.
  io.Fonts->ClearTexData();
  io.Fonts->ClearInputData();
  io.BackendRendererName = "rotorwing-gl";
  return true;
}

void ImGuiGl::render(const ImDrawData* data, int width, int height) {
  if (!data || data->CmdListsCount == 0 || width <= 0 || height <= 0) return;
  glViewport(0, 0, width, height);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  const float l = data->DisplayPos.x, r = l + data->DisplaySize.x;
  const float t = data->DisplayPos.y, b = t + data->DisplaySize.y;
  // Column-major: maps DisplayPos to the top-left corner of clip space, with display y pointing
  // down. On a 1280x720 display at the origin, (320, 180) becomes (-0.5, 0.5).
  const float proj[16] = {2 / (r - l), 0, 0, 0,  0, 2 / (t - b),       0,
                          0,           0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t),
                          0,           1};
  glUseProgram(solidProgram_);
  glUniformMatrix4fv(uSolidProj_, 1, GL_FALSE, proj);
  glUseProgram(program_);
  glUniformMatrix4fv(uProj_, 1, GL_FALSE, proj);
  // Tracks the bound program so draw() switches when needed; both already have the matrix.
  GLuint current = program_;
  if (flushWithinFrame_) glFlush();
  unsigned unflushed = 0;
  auto draw = [&](bool solid, unsigned first, unsigned count) {
    const GLuint p = solid ? solidProgram_ : program_;
    if (p != current) glUseProgram(current = p);
    // Flushes before the draw that would pass the limit: 1800 indices waiting plus 1500 new ones
    // make 3300, so the 1800 go out and the count restarts at 1500. A single larger draw is not
    // split.
    if (flushWithinFrame_ && (unflushed += count) > kIndicesPerFlush) {
      glFlush();
      unflushed = count;
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count),
                   sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<intptr_t>(first * sizeof(ImDrawIdx))));
  };
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  const float sx = data->FramebufferScale.x, sy = data->FramebufferScale.y;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    // Each list replaces the buffer contents, since its indices count from its own vertices. The
    // vertex array refers to the buffer by name, so its pointers stay valid.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list->VtxBuffer.Size * sizeof(ImDrawVert)),
                 list->VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list->IdxBuffer.Size * sizeof(ImDrawIdx)),
                 list->IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        // ImDrawCallback_ResetRenderState is a marker value, not a function to call. A real
        // callback must leave the program, vertex array and buffers bound as they are, because the
        // loop does not bind them again.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
        continue;
      }
      const float x0 = (cmd.ClipRect.x - l) * sx, y0 = (cmd.ClipRect.y - t) * sy;
      const float x1 = (cmd.ClipRect.z - l) * sx, y1 = (cmd.ClipRect.w - t) * sy;
      if (x1 <= x0 || y1 <= y0) continue;
      // GL counts y from the bottom. In a target 720 pixels high, a clip from y 100 to 300 starts
      // at 420 and is 200 high.
      glScissor(static_cast<GLint>(x0), static_cast<GLint>(height - y1),
                static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
      const GLuint tex = static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID()));
      glBindTexture(GL_TEXTURE_2D, tex);
      // No base-vertex draws on GLES 3.0: lists stay under 64k vertices (no VtxOffset flag).
      if (tex != font_) {
        draw(false, cmd.IdxOffset, cmd.ElemCount);
        continue;
      }
      // Runs of triangles that all sit on the white texel (fills, outlines) or not (text).
      // A small solid run stays with the text around it: every switch of program costs a
      // software rasteriser a copy of its whole draw state (tens of kB held until the batch
      // is drawn) and a draw call, more than the lookups it would save.
      const ImDrawIdx* idx = list->IdxBuffer.Data + cmd.IdxOffset;
      const ImDrawVert* vtx = list->VtxBuffer.Data + cmd.VtxOffset;
      runs_.clear();
      for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
        const ImDrawVert &a = vtx[idx[i]], &b = vtx[idx[i + 1]], &c = vtx[idx[i + 2]];
        const bool solid =
            sameUv(a.uv, whiteUv_) && sameUv(b.uv, whiteUv_) && sameUv(c.uv, whiteUv_);
        if (runs_.empty() || runs_.back().solid != solid) runs_.push_back({i, 0, solid, 0});
        // The cross product below is twice the triangle's area. At scale 1 a 200x100 rectangle
        // adds 10000 for each of its two triangles, and 20000 is just enough to stay solid.
        // Clipping is not taken into account.
        Run& r = runs_.back();
        r.count += 3;
        if (solid)
          r.pixels += 0.5f *
                      std::abs((b.pos.x - a.pos.x) * (c.pos.y - a.pos.y) -
                               (c.pos.x - a.pos.x) * (b.pos.y - a.pos.y)) *
                      sx * sy;
      }
      // Joins neighbouring runs that end up with the same program. Text of 300 indices, a small
      // fill of 30 and text of 600 become one textured draw of 930. Runs are contiguous, so adding
      // the counts covers them.
      Run pending{0, 0, false, 0};
      for (Run r : runs_) {
        if (r.solid && r.pixels < kSolidRunPixels) r.solid = false;
        if (pending.count > 0 && pending.solid != r.solid) {
          draw(pending.solid, cmd.IdxOffset + pending.first, pending.count);
          pending.count = 0;
        }
        if (pending.count == 0)
          pending = r;
        else
          pending.count += r.count;
      }
      if (pending.count > 0) draw(pending.solid, cmd.IdxOffset + pending.first, pending.count);
    }
  }
  // Culling and depth testing stay off after this, so later passes that need them must enable
  // them.
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

}  // namespace rw::desktop
