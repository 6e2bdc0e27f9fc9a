/*
 * Registers each light with its world's RenderWorld while it is enabled.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderWorld.h"

namespace rw {

void Light::onEnable() { world().system<RenderWorld>().add(this); }
void Light::onDisable() { world().system<RenderWorld>().remove(this); }

}  // namespace rw
