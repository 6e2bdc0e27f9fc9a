/*
 * Opens an SDL window with an OpenGL context and runs the game inside it, with events coming in
 * and frames going out. A private State holds the window, renderer, widget layer, input, audio and
 * timing, and the platform methods work on it. open() must succeed before pump() or present() is
 * called. Each pump() drains events, settles pause, display settings and size, then updates input;
 * present() draws, swaps and waits on a GPU fence. Frame times measured there feed both the F3
 * panel and the benchmark report. A separate function prints statistics of an image file.
 */
#include "backends/desktop/DesktopPlatform.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <numeric>
#include <stdexcept>
#include <unordered_set>

#include "backends/desktop/AlAudio.h"
#include "backends/desktop/GlUtil.h"
#include "backends/desktop/ImGuiGl.h"
#include "backends/desktop/InputPump.h"
#include "backends/desktop/SceneRenderer.h"
#include "backends/desktop/UiPainter.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/services/LocalServices.h"
#include "engine/store/Prefs.h"

namespace rw::desktop {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultWidth = 1280, kDefaultHeight = 720;
constexpr int kMinWidth = 320, kMinHeight = 240;
constexpr double kPrefsSettle = 0.6;  // seconds after the last resize before the size is saved
// Frames before this many (or this much time) are shader compiles and cache warm-up.
constexpr int kBenchWarmupFrames = 30;
// Whichever limit is passed first ends the warm-up. At 60 fps the 30 frames are over in half a
// second, while at 10 fps the 700 ms run out after about 8 frames.
constexpr std::chrono::milliseconds kBenchWarmup{700};
constexpr int kFrameHistory = 240;
// Sizes State::inFlight, so it must be at least 1: present() writes the newest fence to the last
// slot.
constexpr int kFramesInFlight = 1;

// Missing parent directories are created first. A failure there is not reported on its own,
// because the write that follows then fails and returns false. Rows are taken as tightly packed
// RGBA, w * 4 bytes each, top row first.
bool writePng(const std::string& file, int w, int h, const std::vector<unsigned char>& rgba) {
  std::error_code ec;
  const auto parent = std::filesystem::path(file).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  return stbi_write_png(file.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

// Takes its own copy, since sorting must not disturb the caller's order (the F3 ring depends on
// it). The rank is rounded to the nearest sample with no interpolation: for 4 values and p = 0.5,
// 0.5 * 3 + 0.5 = 2, so the third smallest is returned.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
  return v[i];
}

// Resident and peak resident memory in MB from the kernel's account of this process; -1 where
// there is none.
void residentMemory(double& rss, double& peak) {
  // Set before the file is opened, so a missing file or a missing line leaves -1 for that figure.
  rss = peak = -1;
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    long kb = 0;
    if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) rss = kb / 1024.0;
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) peak = kb / 1024.0;
  }
  std::fclose(f);
}

}  // namespace

// All state of one platform instance. The handles stay null, and imgui false, until open() reaches
// them, and the destructor relies on that to tell how far opening got.
struct DesktopPlatform::State {
  DesktopOptions options;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  bool imgui = false;
  bool es = false;
  std::string rendererName;
  std::unique_ptr<SceneRenderer> renderer;
  UiPainter painter;
  std::unique_ptr<ImGuiGl> imguiGl;
  InputPump input;
  std::shared_ptr<AlAudio> audio;

  int width = kDefaultWidth, height = kDefaultHeight;  // drawable pixels
  float pixelsPerPoint = 1;
  bool quit = false;
  bool focusLost = false, minimised = false, paused = false;
  bool fullscreen = false;
  bool prefsDirty = false;
  int displayRequest = 0;  // the settings panel's last "displayRequest" applied
  // Meaningful only while prefsDirty is set; each further change restarts the wait.
  Clock::time_point prefsChanged;
  Clock::time_point lastImGui = Clock::now();
  Clock::time_point lastPresent{}, firstPresent{};
  Clock::time_point lastPump = Clock::now();
  bool showStats = false;
  bool shotPending = false;
  // Holds a fixed kFrameHistory entries; 0 marks a slot that no frame has filled yet.
  std::vector<double> frameMs;  // ring for F3
  // The next slot to write, which is also the oldest entry once the ring is full.
  size_t frameHead = 0;
  std::vector<double> benchMs;
  int presented = 0;
  GLsync inFlight[kFramesInFlight] = {};  // fences of the frames still queued, oldest first

  // Reads the size in both drawable pixels and window points, which differ on high-density
  // displays: 2560 pixels across a 1280-point window gives pixelsPerPoint = 2. Rendering and input
  // use pixels, so mouse positions need this factor.
  void syncSize(World& world) {
    int w = 0, h = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    SDL_GetWindowSize(window, &ww, &wh);
    // Keeps the last good size when the window has no drawable area, so later divisions and
    // viewports don't see zero.
    if (w <= 0 || h <= 0) return;
    width = w;
    height = h;
    pixelsPerPoint = ww > 0 ? static_cast<float>(w) / ww : 1.f;
    Input& in = world.system<Input>();
    if (in.screenWidth() != w || in.screenHeight() != h) in.setScreenSize(w, h);
  }

  // Records the size in window points, the unit SDL_CreateWindow and SDL_SetWindowSize take.
  // Fullscreen, maximised and minimised sizes are left out so that the last ordinary window size
  // survives them. The file is written later, by pump() or the destructor.
  void rememberSize() {
    if (options.benchSeconds > 0 || fullscreen) return;
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    if (ww < kMinWidth || wh < kMinHeight) return;
    // A resize that merely applies the stored size, as followDisplaySettings() does, ends here and
    // causes no save.
    if (prefs().getInt("windowWidth") == ww && prefs().getInt("windowHeight") == wh) return;
    prefs().setInt("windowWidth", ww);
    prefs().setInt("windowHeight", wh);
    prefsDirty = true;
    prefsChanged = Clock::now();
  }

  // Acts only on a change, so pump() can call it every time with the current condition.
  void setPaused(World& world, bool p) {
    if (p == paused) return;
    paused = p;
    if (p) {
      // Held keys and buttons are let go before the world pauses, because their release events may
      // go to another window and they would otherwise still count as held on return.
      world.system<Input>().releaseAll();
      input.releaseAll(world.system<Input>());
    }
    if (audio) audio->pauseDevice(p);
    world.applicationPause(p);
  }

  void drawStats(ImDrawList* dl) {
    std::vector<double> ms;
    // Unfilled slots are skipped; counting their zeros would pull the mean down and overstate the
    // fps during the first 240 frames.
    for (double v : frameMs)
      if (v > 0) ms.push_back(v);
    if (ms.empty()) return;
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size();
    const double p95 = percentile(ms, 0.95);
    const auto& st = renderer->stats();
    const float x0 = 10, y0 = 10, w = 300, gh = 60;
    dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + w, y0 + 118 + gh), IM_COL32(0, 0, 0, 170), 6);
    char line[256];
    std::snprintf(line, sizeof line,
                  "%.0f fps   %.2f ms (p95 %.2f)\n%d draws  %lld tris  %d models (%d culled)\n"
                  "%d particles  %dx%d\n%s",
                  1000.0 / mean, mean, p95, st.drawCalls, static_cast<long long>(st.triangles),
                  st.modelsDrawn, st.modelsCulled, st.particles, width, height,
                  rendererName.c_str());
    ImFont* f = painter.font(false, false, 15);
    dl->AddText(f, 15, ImVec2(x0 + 10, y0 + 8), IM_COL32(235, 240, 245, 255), line);
    // Frame-time graph, 33 ms full height, a line at 16.7 ms.
    const float gy = y0 + 110 + gh, scale = gh / 33.3f;
    dl->AddLine(ImVec2(x0 + 10, gy - 16.7f * scale), ImVec2(x0 + w - 10, gy - 16.7f * scale),
                IM_COL32(120, 220, 120, 120));
    const size_t n = frameMs.size();
    // With 240 slots in 280 pixels a bar gets about 1.17 pixels; taking off the half-pixel gap
    // would leave 0.67, so the width below is held at 1 or more.
    const float bw = (w - 20) / static_cast<float>(n);
    for (size_t i = 0; i < n; ++i) {
      // Starts at the write position, so bars run from the oldest frame on the left to the newest
      // on the right.
      const double v = frameMs[(frameHead + i) % n];
      if (v <= 0) continue;
      // The scale is 60 / 33.3, about 1.8 pixels per ms: a 16.7 ms frame is 30 pixels tall, and
      // anything beyond 33.3 ms is cut off at the full 60.
      const float bh = std::min(gh, static_cast<float>(v) * scale);
      // The limits sit just above one and two refreshes at 60 Hz (16.67 and 33.33 ms), so a frame
      // that hits its refresh exactly keeps the better colour.
      const ImU32 c = v > 33.4   ? IM_COL32(240, 90, 70, 255)
                      : v > 16.8 ? IM_COL32(240, 200, 80, 255)
                                 : IM_COL32(110, 210, 120, 255);
      const float x = x0 + 10 + i * bw;
      dl->AddRectFilled(ImVec2(x, gy - bh), ImVec2(x + std::max(bw - 0.5f, 1.f), gy), c);
    }
  }

  // Leaves the finished picture in the back buffer without swapping, so that present() can show it
  // and capture() can read it.
  void drawFrame(World& world) {
    SDL_GL_MakeCurrent(window, gl);
    syncSize(world);

    // The widget layer is built before the scene is drawn: a software rasteriser can make the
    // scene's first draws wait for the previous frame, and this work fills that wait. (The F3
    // figures are then the previous frame's.)
    ImGuiIO& io = ImGui::GetIO();
    const auto now = Clock::now();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // DisplaySize is already in drawable pixels, so a factor other than 1 would scale the widgets
    // twice.
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui expects a positive time step, and two draws in quick succession, such as a screenshot
    // right after a frame, could otherwise give nearly zero.
    io.DeltaTime = std::max(1e-4f, std::chrono::duration<float>(now - lastImGui).count());
    lastImGui = now;
    ImGui::NewFrame();
    const double wall = std::chrono::duration<double>(now.time_since_epoch()).count();
    painter.draw(world, ImGui::GetBackgroundDrawList(), Vec2(width, height), wall);
    if (showStats) drawStats(ImGui::GetForegroundDrawList());
    ImGui::Render();

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer->render(world, width, height);
    // Set again because the scene pass may leave another viewport behind, and the widgets must
    // cover the whole window.
    glViewport(0, 0, width, height);
    imguiGl->render(ImGui::GetDrawData(), width, height);
  }

  // Reads the back buffer, whose content is undefined after a swap. It must therefore run after
  // drawFrame() and before SDL_GL_SwapWindow, with the context current.
  bool capture(const std::string& file) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    const auto rgba = readPixelsTopDown(width, height);
    if (!writePng(file, width, height, rgba)) {
      log::error("screenshot {}: cannot write the file", file);
      return false;
    }
    log::info("screenshot {} ({}x{})", file, width, height);
    return true;
  }

  // Places the file beside the preferences file, or in the working directory when that has no
  // parent path. The stamp has one-second resolution, so a second shot within the same second gets
  // "-1", the next "-2", and so on until the name is free.
  std::string screenshotName() const {
    std::filesystem::path dir = prefs().file().parent_path();
    if (dir.empty()) dir = std::filesystem::current_path();
    char stamp[32];
    const std::time_t t = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
    for (int i = 0;; ++i) {
      auto p =
          dir / (std::string("screenshot-") + stamp + (i ? "-" + std::to_string(i) : "") + ".png");
      if (!std::filesystem::exists(p)) return p.string();
    }
  }

  // A full-screen advert on screen takes presses; a release on its close button closes it.
  // Releases of presses the game already saw still reach the game.
  bool advertTakes(const SDL_Event& e) {
    const UiPainter::AdHit& ad = painter.adHit();
    if (!ad.fullScreen) return false;
    const bool down = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN;
    const bool mouse = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
    // SDL also sends touches as mouse events. The finger event itself is handled below, so the
    // copy is swallowed to keep one tap from counting twice.
    if (mouse && e.button.which == SDL_TOUCH_MOUSEID) return true;
    float x = 0, y = 0;
    // Both kinds end up in drawable pixels, the space of the advert's close box. Mouse positions
    // come in window points (100 at a ratio of 2 becomes 200), finger positions as fractions of
    // the window (0.5 of 1280 becomes 640).
    if (mouse) {
      x = e.button.x * pixelsPerPoint;
      y = e.button.y * pixelsPerPoint;
    } else {
      x = e.tfinger.x * width;
      y = e.tfinger.y * height;
    }
    // The box is stored as corners: x, y for the top left and z, w for the bottom right, edges
    // included.
    if (!down && ad.closable && x >= ad.close.x && x <= ad.close.z && y >= ad.close.y &&
        y <= ad.close.w) {
      if (LocalAds* ads = localAds()) ads->close(ad.id);
    }
    if (!down) painter.releaseAt(x, y);
    // Presses stop here. Releases return false even when they closed the advert, so pump() still
    // hands them to the input code.
    return down;
  }

  // The settings panel writes the size, fullscreen and vsync it wants, then bumps
  // "displayRequest"; the window follows on the next frame.
  void followDisplaySettings() {
    // Compares for difference, not order, so any new value triggers one update. open() stores the
    // value found at start, which keeps a request left in the preferences from being applied
    // again.
    const int request = prefs().getInt("displayRequest", 0);
    if (request == displayRequest || options.benchSeconds > 0) return;
    displayRequest = request;
    const bool wantFull = prefs().getInt("windowFullscreen", 0) != 0;
    if (wantFull != fullscreen) {
      fullscreen = wantFull;
      SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    if (!fullscreen) {
      // The same lower limits as in open(), so a tiny stored size cannot shrink the window out of
      // use.
      const int w = std::max(kMinWidth, prefs().getInt("windowWidth", kDefaultWidth));
      const int h = std::max(kMinHeight, prefs().getInt("windowHeight", kDefaultHeight));
      SDL_SetWindowSize(window, w, h);
    }
    SDL_GL_SetSwapInterval(prefs().getInt("vsync", 1) != 0 ? 1 : 0);
  }

  // Used for F11. The choice is stored without touching "displayRequest", so
  // followDisplaySettings() does not react to it. A benchmark toggles the window but leaves the
  // preferences alone.
  void toggleFullscreen() {
    fullscreen = !fullscreen;
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (options.benchSeconds <= 0) {
      prefs().setInt("windowFullscreen", fullscreen ? 1 : 0);
      prefsDirty = true;
      prefsChanged = Clock::now();
    }
  }
};

DesktopPlatform::DesktopPlatform(DesktopOptions options) : s_(std::make_unique<State>()) {
  s_->options = options;
  // Gives the ring its full length at once; present() takes the index modulo this size, which must
  // not be zero.
  s_->frameMs.assign(kFrameHistory, 0);
}

// Also has to cope with an open() that threw part way, so each stage is checked. GL objects are
// deleted while their context is current, then the context goes, then the window, then SDL.
DesktopPlatform::~DesktopPlatform() {
  // Saves a change that was still waiting out kPrefsSettle.
  if (s_->prefsDirty) prefs().save();
  s_->audio.reset();
  if (s_->imgui) {
    SDL_GL_MakeCurrent(s_->window, s_->gl);
    s_->painter.clearTextures();
    // Before the ImGui context is destroyed and while the GL context still exists.
    s_->imguiGl.reset();
    ImGui::DestroyContext();
  }
  s_->input.closeControllers();
  if (s_->gl) {
    // The renderer's GL objects go before the context.
    SDL_GL_MakeCurrent(s_->window, s_->gl);
    for (GLsync f : s_->inFlight)
      if (f) glDeleteSync(f);
    s_->renderer.reset();
    SDL_GL_DeleteContext(s_->gl);
  }
  if (s_->window) SDL_DestroyWindow(s_->window);
  if (s_->window || s_->gl) SDL_Quit();
}

// Throws std::runtime_error when SDL, the window, the context or a shader fails; a missing audio
// device is not an error. The order matters: context, GLSL dialect, renderer, then the widget
// layer.
void DesktopPlatform::open(World& world) {
  State& s = *s_;
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("SDL: ") + SDL_GetError());

  const bool bench = s.options.benchSeconds > 0;
  // A benchmark keeps this size and ignores the stored one, so its figures do not depend on the
  // player's settings.
  int w = kDefaultWidth, h = kDefaultHeight;
  if (!bench) {
    w = std::max(kMinWidth, prefs().getInt("windowWidth", kDefaultWidth));
    h = std::max(kMinHeight, prefs().getInt("windowHeight", kDefaultHeight));
    s.fullscreen = prefs().getInt("windowFullscreen", 0) != 0;
  }

  const char* want = std::getenv("RW_GL");
  const bool forceEs = want && std::string(want) == "es";
  // Makes window and context together, because SDL picks the window's pixel format from the GL
  // attributes set beforehand. On failure the window is destroyed and the pointer cleared, so the
  // next attempt starts afresh.
  auto tryContext = [&](bool es) -> bool {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!bench) flags |= SDL_WINDOW_RESIZABLE;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    s.window =
        SDL_CreateWindow("Rotorwing", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!s.window) return false;
    s.gl = SDL_GL_CreateContext(s.window);
    if (!s.gl) {
      SDL_DestroyWindow(s.window);
      s.window = nullptr;
      return false;
    }
    s.es = es;
    return true;
  };
  // Desktop GL 3.3 core is tried first and GLES 3.0 second; RW_GL=es skips straight to GLES with
  // no fallback.
  if (!(forceEs ? tryContext(true) : (tryContext(false) || tryContext(true))))
    throw std::runtime_error(std::string("cannot open a window with OpenGL 3.3 or GLES 3.0: ") +
                             SDL_GetError());
  SDL_SetWindowMinimumSize(s.window, kMinWidth, kMinHeight);
  SDL_GL_MakeCurrent(s.window, s.gl);
  // Replays and benchmarks measure the renderer, not the display.
  SDL_GL_SetSwapInterval(bench || prefs().getInt("vsync", 1) == 0 ? 0 : 1);
  s.displayRequest = prefs().getInt("displayRequest", 0);
  // Must come before the renderer and widget layer build their shaders, which have to match the
  // kind of context just opened.
  setGlslDialect(s.es ? GlslDialect::Es300 : GlslDialect::Core330);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  s.rendererName = renderer ? renderer : "?";
  log::info("display: {} ({})", s.rendererName, version ? version : "?");
  s.renderer = std::make_unique<SceneRenderer>();
  if (!s.renderer->init()) throw std::runtime_error("the GL driver rejected the shaders");
  // A software rasteriser pays for every shadow texel it clears and samples.
  for (const char* soft : {"llvmpipe", "softpipe", "swrast"})
    if (s.rendererName.find(soft) != std::string::npos) {
      s.renderer->setShadowMapSize(1024);
      s.renderer->setHardShadowsOnly(true);
      s.renderer->setFlushWithinFrame(true);
    }

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no layout files next to the player's game
  io.LogFilename = nullptr;
  s.painter.init();
  s.imguiGl = std::make_unique<ImGuiGl>();
  if (!s.imguiGl->init()) throw std::runtime_error("the GL driver rejected the widget shader");
  if (s.renderer->flushWithinFrame()) s.imguiGl->setFlushWithinFrame(true);
  // Set only once the whole widget layer is up; the destructor uses it to decide whether there is
  // one to take down.
  s.imgui = true;

  // Adverts wait for the player's close on screen; replays keep the simulator's timing.
  if (LocalAds* ads = localAds(); ads && s.options.interactiveAds) ads->setInteractive(true);
  if (LocalPurchases* p = localPurchases(); p && s.options.interactiveAds) p->setInteractive(true);

  s.audio = AlAudio::openDefault();
  world.system<AudioSystem>().setBackend(s.audio);

  // Game controllers plugged in before the start go through the same path as one added later. For
  // this event, which is a device index and not an instance id, so the loop counter fits.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEADDED;
    e.cdevice.which = i;
    s.input.handle(e, world.system<Input>(), 1, w, h);
  }
  s.syncSize(world);
}

// Returns false once the window was closed or the game asked to quit. Must be called regularly
// even while paused, since the focus and restore events that end the pause arrive here.
bool DesktopPlatform::pump(World& world) {
  State& s = *s_;
  Input& in = world.system<Input>();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        s.quit = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            s.syncSize(world);
            s.rememberSize();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            s.focusLost = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            s.focusLost = false;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            s.minimised = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            s.minimised = false;
            break;
          case SDL_WINDOWEVENT_CLOSE:
            s.quit = true;
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        // Developer keys belong to the platform, not the game.
        if (!e.key.repeat && e.key.keysym.sym == SDLK_F3) {
          s.showStats = !s.showStats;
          break;
        }
        if (!e.key.repeat && e.key.keysym.sym == SDLK_F11) {
          s.toggleFullscreen();
          break;
        }
        if (!e.key.repeat && e.key.keysym.sym == SDLK_F12) {
          s.shotPending = true;
          break;
        }
        s.input.handle(e, in, s.pixelsPerPoint, s.width, s.height);
        break;
      case SDL_KEYUP:
        // The presses of these keys were kept from the game, so their releases are too.
        if (e.key.keysym.sym == SDLK_F3 || e.key.keysym.sym == SDLK_F11 ||
            e.key.keysym.sym == SDLK_F12)
          break;
        s.input.handle(e, in, s.pixelsPerPoint, s.width, s.height);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
        if (s.advertTakes(e)) break;
        s.input.handle(e, in, s.pixelsPerPoint, s.width, s.height);
        break;
      default:
        s.input.handle(e, in, s.pixelsPerPoint, s.width, s.height);
        break;
    }
  }
  // Decided after the queue is empty, so focus lost and regained within one batch causes no pause
  // at all.
  s.setPaused(world, s.focusLost || s.minimised);
  s.followDisplaySettings();
  s.syncSize(world);
  const auto now = Clock::now();
  // A stall, such as a long load or a dragged window, counts as at most 0.1 s, so held input does
  // not jump ahead by the whole gap.
  const float dt = std::min(0.1f, std::chrono::duration<float>(now - s.lastPump).count());
  s.lastPump = now;
  s.input.update(in, s.width, s.height, dt);
  // Dragging a window edge produces a stream of size changes; waiting for 0.6 s of quiet turns
  // them into one write.
  if (s.prefsDirty && std::chrono::duration<double>(now - s.prefsChanged).count() > kPrefsSettle) {
    prefs().save();
    s.prefsDirty = false;
  }
  // Nothing to show while minimised: do not spin.
  if (s.minimised) SDL_Delay(30);
  return !s.quit && !Device::quitRequested();
}

void DesktopPlatform::present(World& world) {
  State& s = *s_;
  if (s.minimised) return;
  s.drawFrame(world);
  // Between drawing and swapping, the only moment when the back buffer holds this frame.
  if (s.shotPending) {
    s.shotPending = false;
    s.capture(s.screenshotName());
  }
  SDL_GL_SwapWindow(s.window);
  // Issued after the swap but before the new fence, so the wait in a later present() covers this
  // work as well.
  s.renderer->renderShadows(world);
  // At most kFramesInFlight frames queued: an offscreen surface's swap never blocks, and a
  // software rasteriser would otherwise fall ever further behind the game. One keeps input
  // latency at a frame and frame times even; two gain a little throughput on llvmpipe but
  // deliver frames in bursts.
  if (s.inFlight[0]) {
    // Waits for one second at most (the timeout is in nanoseconds), so a stuck driver cannot hang
    // the game here. The flush bit makes sure the fence reaches the GPU; without it the wait might
    // not end before the timeout.
    glClientWaitSync(s.inFlight[0], GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000);
    glDeleteSync(s.inFlight[0]);
  }
  // Moves the remaining fences towards the front to keep the oldest at index 0. With one frame in
  // flight the body does not run and the new fence simply replaces the one just deleted.
  for (int i = 0; i + 1 < kFramesInFlight; ++i) s.inFlight[i] = s.inFlight[i + 1];
  s.inFlight[kFramesInFlight - 1] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  const auto now = Clock::now();
  // The first frame has no predecessor to measure from. Times run from the end of one present() to
  // the end of the next, so they include the game's own work and the fence wait.
  if (s.presented > 0) {
    const double ms = std::chrono::duration<double, std::milli>(now - s.lastPresent).count();
    s.frameMs[s.frameHead] = ms;
    s.frameHead = (s.frameHead + 1) % s.frameMs.size();
    if (s.options.benchSeconds > 0 &&
        (s.presented > kBenchWarmupFrames || now - s.firstPresent > kBenchWarmup))
      s.benchMs.push_back(ms);
  }
  if (s.presented == 0) s.firstPresent = now;
  s.lastPresent = now;
  ++s.presented;
}

// Draws a fresh frame and reads it without swapping, so the window is unchanged and no frame time
// is recorded.
bool DesktopPlatform::screenshot(World& world, const std::string& file) {
  State& s = *s_;
  if (!s.window) {
    log::warn("screenshot {}: no window is open", file);
    return false;
  }
  s.drawFrame(world);
  return s.capture(file);
}

// Builds one JSON object; with no samples yet the rates and times are 0. Mean fps is frames over
// total time, not the average of per-frame rates: frames of 10, 10 and 40 ms give 3000 / 60 = 50,
// while the median frame of 10 ms gives 100.
std::string DesktopPlatform::benchReport() const {
  const auto& v = s_->benchMs;
  const double total = std::accumulate(v.begin(), v.end(), 0.0);
  const double p50 = percentile(v, 0.5);
  // Rounds to two decimals, so 16.667 is printed as 16.67.
  auto r2 = [](double x) { return std::round(x * 100) / 100; };
  double rss, peak;
  residentMemory(rss, peak);
  char buf[640];
  std::snprintf(buf, sizeof buf,
                "{\"fps_median\": %g, \"fps_mean\": %g, \"frame_ms_p50\": %g, \"frame_ms_p95\": "
                "%g, \"frame_ms_p99\": %g, \"frames\": %zu, \"width\": %d, \"height\": %d, "
                "\"renderer\": \"%s\", \"rss_mb\": %g, \"peak_rss_mb\": %g}",
                r2(p50 > 0 ? 1000 / p50 : 0), r2(total > 0 ? 1000 * v.size() / total : 0), r2(p50),
                r2(percentile(v, 0.95)), r2(percentile(v, 0.99)), v.size(), s_->width, s_->height,
                s_->rendererName.c_str(), r2(rss), r2(peak));
  return buf;
}

// Prints one JSON object and returns 0, or an error object and 1 when the image cannot be read.
// The region is x, y, width, height in pixels, or null for none.
int printImageStats(const std::string& file, const int* region) {
  int w = 0, h = 0, n = 0;
  // Asks for 3 channels whatever the file holds; n receives the file's own count, so the steps
  // below use 3 and not n.
  unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 3);
  if (!px) {
    std::printf("{\"error\": \"cannot read %s\"}\n", file.c_str());
    return 1;
  }
  std::unordered_set<uint32_t> colours;
  double sum[3] = {0, 0, 0};
  // Widened before multiplying, so a very large image does not overflow int.
  const size_t count = static_cast<size_t>(w) * h;
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* p = px + i * 3;
    colours.insert(static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]);
    for (int c = 0; c < 3; ++c) sum[c] += p[c];
  }
  std::string out = "{\"width\": " + std::to_string(w) + ", \"height\": " + std::to_string(h) +
                    ", \"distinct_colours\": " + std::to_string(colours.size());
  char buf[256];
  std::snprintf(buf, sizeof buf, ", \"mean\": [%.2f, %.2f, %.2f]", sum[0] / count, sum[1] / count,
                sum[2] / count);
  out += buf;
  if (region) {
    // Clips the region to the image: x = -10 with width 50 becomes columns 0 to 39. The end is
    // computed from the unclipped start, so the part outside is lost and not shifted in.
    const int x0 = std::clamp(region[0], 0, w), y0 = std::clamp(region[1], 0, h);
    const int x1 = std::clamp(region[0] + region[2], 0, w),
              y1 = std::clamp(region[1] + region[3], 0, h);
    double rs[3] = {0, 0, 0}, rq[3] = {0, 0, 0};
    size_t rn = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
        for (int c = 0; c < 3; ++c) {
          rs[c] += p[c];
          rq[c] += static_cast<double>(p[c]) * p[c];
        }
        ++rn;
      }
    // A region wholly outside the image has no pixels; its fields are left out, which also avoids
    // dividing by zero.
    if (rn) {
      double sd[3];
      for (int c = 0; c < 3; ++c) {
        rs[c] /= rn;
        // Mean of squares minus square of the mean: for values 0 and 10 that is 50 - 25 = 25, a
        // deviation of 5. On a flat region rounding can push the difference slightly below zero,
        // hence the floor before the root.
        sd[c] = std::sqrt(std::max(0.0, rq[c] / rn - rs[c] * rs[c]));
      }
      std::snprintf(buf, sizeof buf,
                    ", \"region_mean\": [%.2f, %.2f, %.2f], \"region_stddev\": [%.2f, %.2f, %.2f]",
                    rs[0], rs[1], rs[2], sd[0], sd[1], sd[2]);
      out += buf;
    }
  }
  out += "}";
  std::printf("%s\n", out.c_str());
  stbi_image_free(px);
  return 0;
}

}  // namespace rw::desktop
