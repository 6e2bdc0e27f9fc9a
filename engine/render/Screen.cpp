/*
 * Stores the drawable size, raising each dimension to at least 1.
 */
#include "engine/render/Screen.h"

namespace rw {

void Screen::setSize(int width, int height) {
  width_ = width < 1 ? 1 : width;
  height_ = height < 1 ? 1 : height;
}

}  // namespace rw
