#pragma once
// Draws Dear ImGui's draw data with the same GLSL dialect switch as the scene renderer, so the
// widget layer runs on GL 3.3 core and on GLES 3.0 alike (the stock 1.86 OpenGL3 backend is built
// for one or the other at compile time). Main thread, with the context current.
#include <epoxy/gl.h>
#include <imgui.h>

#include <vector>

namespace rw::desktop {

class ImGuiGl {
 public:
  ImGuiGl() = default;
  ~ImGuiGl();
  ImGuiGl(const ImGuiGl&) = delete;
  ImGuiGl& operator=(const ImGuiGl&) = delete;

  // Compiles the shader and uploads the font atlas of the current ImGui context.
  bool init();
  // Into the bound framebuffer of this pixel size. Leaves blending and scissoring off.
  void render(const ImDrawData* data, int width, int height);
  // Hands the scene to the driver before the widgets and the widgets in parts (glFlush): a
  // software rasteriser keeps every draw recorded since the last flush in memory, and the widget
  // layer on top of a whole scene made its largest batch, megabytes of it.
  void setFlushWithinFrame(bool on) { flushWithinFrame_ = on; }

 private:
  // Triangles of the font atlas's white texel take solidProgram_, which samples no texture: a
  // software rasteriser spends a good part of the widget layer on that lookup otherwise.
  GLuint program_ = 0, solidProgram_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, font_ = 0;
  GLint uProj_ = -1, uSolidProj_ = -1;
  ImVec2 whiteUv_{-1, -1};
  bool flushWithinFrame_ = false;
  struct Run {
    unsigned first, count;
    bool solid;
    float pixels;  // what the run covers, when solid
  };
  std::vector<Run> runs_;
};

}  // namespace rw::desktop
