#include "game/audio/SoundController.h"

namespace {
// The main menu's page objects, read through its described fields so the menu code and this
// file do not depend on each other.
rw::Object* menuObject(rw::World& world, const char* field) {
  const rw::TypeInfo* type = rw::Registry::find("MainMenuManagerNew");
  if (!type) return nullptr;
  rw::Component* menu = world.findComponent(*type);
  const rw::FieldInfo* f = menu ? type->field(field) : nullptr;
  if (!f || !f->visitRefs) return nullptr;
  struct Grab : rw::RefVisitor {
    rw::HandleId id;
    void visit(rw::HandleId& h, rw::HandleKind kind) override {
      if (kind == rw::HandleKind::Object) id = h;
    }
  } grab;
  f->visitRefs(menu, grab);
  rw::Weak<rw::Object> w;
  w.setId(grab.id);
  return w.get();
}

bool active(rw::Object* o) { return o && o->activeInHierarchy(); }

void setVolume(const rw::Weak<rw::AudioSource>& s, float v) {
  if (s) s->volume = v;
}
}  // namespace

void SoundController::onUpdate() {
  rw::Object* shop = Shop_Bar ? Shop_Bar.get() : menuObject(world(), "Shop_Bar");
  if (active(shop)) {
    setVolume(helisound, 0.7f);
    setVolume(mainBg, 0.3f);
    return;
  }
  rw::Object* episodes = EpisodesPanel ? EpisodesPanel.get() : menuObject(world(), "EpisodesPanel");
  setVolume(helisound, active(episodes) ? 0.f : 0.18f);
  setVolume(mainBg, 1.f);
}
