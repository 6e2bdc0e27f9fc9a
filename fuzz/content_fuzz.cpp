// Any bytes as a content file: a document or a ContentError with file:line, never a crash; a
// document survives the walks the scene reader makes over it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/scene/ContentJson.h"

namespace {

void walk(const nlohmann::json& v) {
  if (v.is_object()) {
    (void)rw::lineOf(v);
    rw::forEachMember(v, [&](const std::string& key, const nlohmann::json& child) {
      (void)rw::lineOf(v, key);
      walk(child);
    });
  } else if (v.is_array()) {
    for (const auto& e : v) walk(e);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    rw::ContentDoc doc = rw::parseContent(
        std::string_view(reinterpret_cast<const char*>(data), size), "content/fuzz.json");
    walk(doc.root);
    (void)rw::stripHidden(doc.root).dump();
  } catch (const rw::ContentError&) {
  }
  return 0;
}
