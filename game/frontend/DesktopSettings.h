#pragma once
// The desktop comforts as one panel, built at run time under its object (a full-screen panel of
// the menu or of the mission): page 0 the key and controller bindings with a reset, page 1 the
// flight and display settings (invert vertical aim, turn and aim sensitivity, hover assist,
// master, music and effects volume, resolution, fullscreen, vsync). Every row is a button, so
// the mouse, the keyboard and a controller (MenuFocus) work it alike; Escape (controller B)
// leaves a rebinding that waits for a press, else closes the panel. Each change is written to
// the settings store and saved at once.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

class DesktopSettings : public rw::Component {
  RW_COMPONENT(DesktopSettings)
 public:
  int page = 0;
  // "key:<action>" or "pad:<action>" while a rebinding waits for the next press; else "".
  std::string listening;

  // Script and test entry points, as the buttons use them.
  void showPage(int p);
  void listenKey(const std::string& action);
  void listenPad(const std::string& action);
  void resetBindings();
  void close();

  // True while a panel is up or when one closed on Escape this frame: the screen under it must
  // not take the same press as its own back.
  static bool takesEscape(rw::World& world);

  // Master, music and effects volume from the settings store into the world's audio.
  static void applyAudio(rw::World& world);
  // The resolutions the display row steps through.
  static const std::vector<rw::Vec2>& resolutions();

  void onEnable() override;
  void onUpdate() override;

  static void describe(rw::TypeBuilder<DesktopSettings>& t);

 private:
  struct Row {
    rw::Weak<rw::Text> value;  // the value shown (a key, a button, a setting)
    std::function<std::string()> read;
  };
  rw::Weak<rw::Object> pages_[2];
  std::vector<Row> rows_;
  bool built_ = false;
  int steppers_ = 0;
  int listenFrames_ = 0;  // the press that started listening is not the answer
  static inline int64_t escapeFrame_ = -1;

  void build();
  void refresh();
  rw::Object* makeButton(rw::Object* parent, const std::string& name, rw::Rect r,
                         const std::string& label, std::function<void()> onClick,
                         rw::Text** labelOut = nullptr);
  rw::Text* makeText(rw::Object* parent, const std::string& name, rw::Rect r, const std::string& s,
                     int size, rw::TextAnchor align);
  void addStepper(rw::Object* page, float y, const std::string& label,
                  std::function<std::string()> read, std::function<void(int)> step);
};
