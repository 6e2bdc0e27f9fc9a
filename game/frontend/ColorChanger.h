#pragma once
// Highlights the selected helicopter's button in the hangar strip: the previous button gets its
// normal colours back, the current one the highlight.
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

// The parts of one strip button that change colour.
struct btnAttributes {
  RW_STRUCT(btnAttributes)
  rw::Weak<rw::Image> heliBtn;      // the button's face
  rw::Weak<rw::Image> heliOutline;  // its outline
  rw::Weak<rw::Image> heliLine;
  rw::Weak<rw::Image> heliImage;
  rw::Weak<rw::Text> heliName;
  static void describe(rw::TypeBuilder<btnAttributes>& t) {
    t.field("heliBtn", &btnAttributes::heliBtn)
        .field("heliOutline", &btnAttributes::heliOutline)
        .field("heliLine", &btnAttributes::heliLine)
        .field("heliImage", &btnAttributes::heliImage)
        .field("heliName", &btnAttributes::heliName);
  }
};

class ColorChanger : public rw::Component {
  RW_COMPONENT(ColorChanger)
 public:
  static inline rw::Weak<ColorChanger> instance;
  static inline int pre = 0;      // previously highlighted button
  static inline int current = 0;  // highlighted button

  // [0] face, [1] outline, [2] line, [3] picture, [4] name.
  std::vector<rw::Color> originalColor = std::vector<rw::Color>(5, rw::Color{1, 1, 1, 1});
  std::vector<rw::Color> highlightedColor = std::vector<rw::Color>(5, rw::Color{1, 1, 1, 1});
  std::vector<btnAttributes> btnChanges;  // index = helicopter index

  void changeBtnNumber(int num);
  void changeColor();
  void onStart() override;

  static void describe(rw::TypeBuilder<ColorChanger>& t) {
    t.field("originalColor", &ColorChanger::originalColor)
        .field("highlightedColor", &ColorChanger::highlightedColor)
        .field("btnChanges", &ColorChanger::btnChanges)
        .method("changeBtnNumber", &ColorChanger::changeBtnNumber)
        .method("changeColor", &ColorChanger::changeColor);
  }

 private:
  void paint(int index, const std::vector<rw::Color>& colors);
};
