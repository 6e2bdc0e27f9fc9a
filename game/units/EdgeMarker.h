#pragma once
// Screen markers of the direction indicators, drawn in the world-overlay layer: a world point
// off screen (or behind the camera) gets an arrow toward it on a ring near the screen's edge
// (clear of the HUD's corners and bottom row), tinted in the indicator's colour inside a dark
// outline, with an optional short label on a dark backing toward the screen centre, so it reads
// on sky, sea, sand and snow. Nothing is drawn while a modal panel is up (Overlay::hidden()).
#include <string>

#include "engine/core/World.h"

namespace rw {
class Camera;
}
class GameManager;

namespace units {

inline constexpr int kEdgeArrowDirections = 16;

// Arrow texture `i` points i x 360 / kEdgeArrowDirections degrees counter-clockwise from screen
// right (tools/textures/edge_arrows.py).
std::string edgeArrowTexture(int i);

// The mission camera (the controller's MyCamera), or null.
const rw::Camera* missionCamera(const GameManager* gm);

// Whether `at` projects inside the camera's view, in front of it.
bool inView(const rw::Camera& cam, rw::Vec3 at);

// The marker for `at` when it is out of view; true when one was drawn.
bool edgeMarker(const rw::Camera& cam, rw::Vec3 at, rw::Color color, const std::string& label = {});

}  // namespace units
