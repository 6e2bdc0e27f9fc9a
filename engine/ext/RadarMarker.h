#pragma once
// Marks its object on the minimap. The backend draws visibleMarkers() each frame into the
// RadarDisplay's rectangle; game code only sizes, shows and hides markers.
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace rw {

class RadarMarker : public Component {
  RW_COMPONENT(RadarMarker)
 public:
  float markerSize = 10;  // pixels on the minimap; 0 draws nothing
  Color color{1, 0.2f, 0.2f, 1};
  std::string icon;   // texture path; empty: a plain dot
  bool shown = true;  // show() / hide()

  void show() { shown = true; }
  void hide() { shown = false; }
  bool isShown() const { return shown; }

  struct View {
    const RadarMarker* marker;
    Vec3 position;  // world, of the marker's object
    float size;
    Color color;
  };
  // Markers of the current world that are enabled, active, shown and of positive size, in enable
  // order.
  static std::vector<View> visibleMarkers();

  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<RadarMarker>& t) {
    t.field("markerSize", &RadarMarker::markerSize)
        .field("color", &RadarMarker::color)
        .field("icon", &RadarMarker::icon)
        .field("shown", &RadarMarker::shown)
        .method("show", &RadarMarker::show)
        .method("hide", &RadarMarker::hide);
  }
};

// The minimap's place on the HUD: put it on a widget object (its UiRect is the radar's square,
// drawn as the inscribed circle). The radar shows while this is enabled on an active object, so
// it goes and comes with its panel, and never while a modal panel is up.
class RadarDisplay : public Component {
  RW_COMPONENT(RadarDisplay)
 public:
  float range = 300;  // metres from the centre to the rim

  // The enabled display of the current world that was enabled last, or null.
  static const RadarDisplay* current();

  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<RadarDisplay>& t) { t.field("range", &RadarDisplay::range); }
};

}  // namespace rw
