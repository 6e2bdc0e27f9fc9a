/*
 * Builds scenes and templates from JSON content files. open() comes first: it sets the root and
 * reads the scene and layer lists that the rest relies on. build() then creates a scene's objects
 * in two passes, first the objects with their components, then the component fields, so a field
 * can refer to an object listed later. Settings blocks are read after that, through handlers
 * registered by key. Templates use the same passes and are cached by path. Errors travel as
 * ContentError with file and line until a tryLoadTemplate() call logs them.
 */
#include "engine/scene/Content.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"

namespace rw {

namespace {

// A function-local static is constructed on first use, so handlers can register from other files'
// static initialisers in whatever order those run.
std::map<std::string, Content::SettingsHandler>& settingsHandlers() {
  static std::map<std::string, Content::SettingsHandler> h;
  return h;
}

// Resolves paths among the roots of one file; ambiguity is an error since a path must name
// exactly one object.
class FileContext : public ReadContext {
 public:
  FileContext(const ContentDoc& doc, const std::vector<Object*>& roots)
      : doc_(doc), roots_(roots) {}

  // Walks the path one name at a time: "Base/Tower" looks for Base among the roots, then Tower
  // among Base's children. A missing step gives null, leaving the caller to decide whether that is
  // an error.
  Object* resolve(const std::string& path) override {
    std::vector<Object*> level = roots_;
    Object* found = nullptr;
    size_t start = 0;
    std::string walked;
    for (;;) {
      size_t slash = path.find('/', start);
      std::string name =
          path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      Object* match = nullptr;
      for (Object* o : level) {
        if (o->name != name) continue;
        // The scan continues after the first match so that a second object with the same name on
        // this level is noticed.
        if (match)
          fail("ambiguous reference \"" + path + "\": more than one object named \"" + name + "\"" +
               (walked.empty() ? "" : " under \"" + walked + "\""));
        match = o;
      }
      if (!match) return nullptr;
      found = match;
      if (slash == std::string::npos) return found;
      walked = walked.empty() ? name : walked + "/" + name;
      level = match->children();
      start = slash + 1;
    }
  }

  [[noreturn]] void fail(const std::string& message) override { contentFail(doc_, line, message); }

 private:
  const ContentDoc& doc_;
  const std::vector<Object*>& roots_;
};

const char* const kEntryKeys[] = {"name",     "tag",      "layer",   "active",
                                  "position", "rotation", "scale",   "components",
                                  "children", "template", "override"};

bool isEntryKey(const std::string& k) {
  return std::find_if(std::begin(kEntryKeys), std::end(kEntryKeys),
                      [&](const char* e) { return k == e; }) != std::end(kEntryKeys);
}

}  // namespace

// A component whose fields are still to be read. It is held by handle so one destroyed in the
// meantime can be detected, and fields points into the parsed JSON, which must outlive the list
// and stay unmodified.
struct Content::Pending {
  HandleId component;
  const Json* fields;
};

Content::Content(World& world) : world_(world) {}

std::filesystem::path Content::defaultRoot() {
  // A set but empty variable counts as unset.
  if (const char* env = std::getenv("RW_CONTENT_DIR"); env && *env) return env;
  // Installed: the content beside the binary (share/rotorwing/content from bin/).
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path installed = exe.parent_path() / RW_INSTALLED_CONTENT;
    // The directory counts only if it holds the scene list, so a binary run from a build tree
    // falls through to the source content.
    if (std::filesystem::is_regular_file(installed / "scenes" / "build.json", ec)) return installed;
  }
  return std::filesystem::path(RW_SOURCE_DIR) / "content";
}

// A Content system that exists but has not been opened has an empty root, and is treated like a
// missing one.
std::filesystem::path Content::rootOf(const World* world) {
  if (world)
    if (const Content* c = world->findSystem<Content>(); c && !c->root().empty()) return c->root();
  return defaultRoot();
}

// Names a file for messages. Under a root chosen by the environment variable it is the real path;
// otherwise it is the short "content/..." form, wherever the root lies.
std::string Content::displayName(const std::filesystem::path& root, const std::string& relative) {
  if (const char* env = std::getenv("RW_CONTENT_DIR"); env && *env) {
    const std::filesystem::path chosen(env);
    std::error_code ec;
    // The textual comparison works even for paths that do not exist. equivalent() also recognises
    // one directory reached by two routes, such as a symlink, and the error code keeps it from
    // throwing.
    if (root.lexically_normal() == chosen.lexically_normal() ||
        std::filesystem::equivalent(root, chosen, ec))
      return (root / relative).generic_string();
  }
  return "content/" + relative;
}

void Content::open(const std::filesystem::path& root) {
  root_ = root;
  // Kept scenes are stored by index, and an index may mean another scene under the new list.
  scenesParsed_.clear();
  ContentDoc doc =
      loadContentFile(root / "scenes" / "build.json", displayName(root, "scenes/build.json"));
  if (!doc.root.is_object())
    contentFail(doc, lineOf(doc.root), "expected an object with \"scenes\"");
  scenes_.clear();
  std::vector<std::string> layers;
  forEachMember(doc.root, [&](const std::string& key, const Json& value) {
    int line = lineOf(doc.root, key);
    if (key == "scenes") {
      if (!value.is_array() || value.empty())
        contentFail(doc, line, "\"scenes\": expected a list of scene names");
      for (auto& s : value) {
        if (!s.is_string() || s.get<std::string>().empty())
          contentFail(doc, line, "\"scenes\": names must be strings");
        if (std::find(scenes_.begin(), scenes_.end(), s.get<std::string>()) != scenes_.end())
          contentFail(doc, line, "duplicate scene name \"" + s.get<std::string>() + "\"");
        scenes_.push_back(s.get<std::string>());
      }
    } else if (key == "layers") {
      if (!value.is_array()) contentFail(doc, line, "\"layers\": expected a list of names");
      for (auto& s : value) {
        if (!s.is_string()) contentFail(doc, line, "\"layers\": names must be strings");
        layers.push_back(s.get<std::string>());
      }
      // "Default" takes one of the kMax slots, so the listed names must number fewer than kMax.
      if (layers.size() >= Layers::kMax)
        contentFail(doc, line, "at most 31 layers besides \"Default\"");
    } else {
      contentFail(doc, line, "unknown key \"" + key + "\"");
    }
  });
  if (scenes_.empty()) contentFail(doc, lineOf(doc.root), "no \"scenes\" listed");
  // Defined last, so a file that fails a check above leaves the layers as they were.
  Layers::define(layers);
}

// An index outside the list gives an empty string, which open() never accepts as a scene name.
std::string Content::sceneName(int index) const {
  return index >= 0 && index < sceneCount() ? scenes_[index] : std::string();
}

int Content::sceneIndex(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i] == name) return static_cast<int>(i);
  return -1;
}

void Content::addSettingsHandler(std::string key, SettingsHandler handler) {
  // Registering a key again replaces its earlier handler.
  settingsHandlers()[std::move(key)] = std::move(handler);
}

void Content::keepParsedScenes(bool keep) {
  keepScenes_ = keep;
  // Switching off also drops what was kept, so the next build reads from disk.
  if (!keep) scenesParsed_.clear();
}

// Creates the scene at index in world_. An index outside the list throws std::out_of_range from
// at(), not a ContentError.
void Content::build(World& world, int index) {
  (void)world;
  const std::string& name = scenes_.at(index);
  // Shared ownership keeps the document alive through this build even if the kept scenes are
  // cleared meanwhile.
  std::shared_ptr<const ContentDoc> parsed;
  if (auto it = scenesParsed_.find(index); it != scenesParsed_.end()) parsed = it->second;
  if (!parsed) {
    parsed = std::make_shared<const ContentDoc>(loadContentFile(
        root_ / "scenes" / (name + ".json"), displayName(root_, "scenes/" + name + ".json")));
    // Once kept, a scene is not read from disk again until open() or keepParsedScenes(false)
    // clears it, so edits to the file go unseen until then.
    if (keepScenes_) scenesParsed_[index] = parsed;
  }
  const ContentDoc& doc = *parsed;
  if (!doc.root.is_object())
    contentFail(doc, lineOf(doc.root), "expected an object with \"objects\"");
  // Both sections are only located here and handled below in a fixed order, so a file may list
  // settings before objects and still refer to those objects.
  const Json* objects = nullptr;
  const Json* settings = nullptr;
  forEachMember(doc.root, [&](const std::string& key, const Json& value) {
    if (key == "objects")
      objects = &value;
    else if (key == "settings")
      settings = &value;
    else
      contentFail(doc, lineOf(doc.root, key), "unknown key \"" + key + "\"");
  });
  if (objects) {
    if (!objects->is_array())
      contentFail(doc, lineOf(doc.root, "objects"), "\"objects\": expected a list");
    buildObjects(doc, *objects, false);
  }
  if (settings) {
    if (!settings->is_object())
      contentFail(doc, lineOf(doc.root, "settings"), "\"settings\": expected an object");
    // Taken after the objects are built, so a settings value such as the sun can name one of them.
    std::vector<Object*> roots = world_.sceneRoots();
    FileContext ctx(doc, roots);
    forEachMember(*settings, [&](const std::string& key, const Json& value) {
      ctx.line = lineOf(*settings, key);
      auto it = settingsHandlers().find(key);
      if (it == settingsHandlers().end()) ctx.fail("unknown settings block \"" + key + "\"");
      it->second(value, ctx);
    });
  }
}

// Builds every entry of the list before reading any component field. A field in the first entry
// can therefore name an object made by the last one.
std::vector<Object*> Content::buildObjects(const ContentDoc& doc, const Json& list,
                                           bool asTemplates) {
  std::vector<Pending> pending;
  std::vector<Object*> built;
  for (auto& entry : list) built.push_back(buildEntry(doc, entry, nullptr, asTemplates, pending));
  // References are paths among every root of the file's owner: the whole scene for scenes.
  std::vector<Object*> roots = asTemplates ? built : world_.sceneRoots();
  // Template references resolve only among the objects just built, so a template cannot point into
  // the scene that happens to be loaded.
  applyPending(doc, pending, roots);
  return built;
}

// Creates one object, either as a copy of a template or from its "name", and then applies the
// entry to it. A template copy needs no name of its own; a fresh object must have one.
Object* Content::buildEntry(const ContentDoc& doc, const Json& entry, Object* parent,
                            bool asTemplate, std::vector<Pending>& pending) {
  if (!entry.is_object()) contentFail(doc, 0, "an object entry must be a JSON object");
  Object* o = nullptr;
  bool instance = false;
  if (auto t = entry.find("template"); t != entry.end()) {
    if (!t->is_string())
      contentFail(doc, lineOf(entry, "template"), "\"template\": expected a path string");
    Object* source = nullptr;
    try {
      source = &loadTemplate(t->get<std::string>());
    } catch (const ContentError& e) {
      // Rethrown at the entry that asked for the template, with the inner message appended. With
      // nested templates the text shows each file on the way to the real error.
      contentFail(doc, lineOf(entry, "template"),
                  "template \"" + t->get<std::string>() + "\" failed to load: " + e.what());
    }
    // Inside a template file the copy stays a template (nested templates).
    o = asTemplate ? world_.copyTemplate(*source, parent) : world_.instantiate(*source, parent);
    instance = true;
  } else {
    auto n = entry.find("name");
    if (n == entry.end() || !n->is_string() || n->get<std::string>().empty())
      contentFail(doc, lineOf(entry), "object entry without a \"name\"");
    o = asTemplate ? world_.createTemplate(n->get<std::string>(), parent)
                   : world_.createObject(n->get<std::string>(), parent);
  }
  applyEntry(doc, entry, *o, pending, instance);
  return o;
}

// Applies an entry's keys to an existing object. New objects, template copies and override targets
// all pass through here; isInstance marks the last two, whose listed components may already exist.
// Component fields are only queued in pending, not read.
void Content::applyEntry(const ContentDoc& doc, const Json& entry, Object& o,
                         std::vector<Pending>& pending, bool isInstance) {
  forEachMember(entry, [&](const std::string& key, const Json& v) {
    const int line = lineOf(entry, key);
    auto fail = [&](const std::string& m) { contentFail(doc, line, "\"" + key + "\": " + m); };
    FileContext vctx(doc, {});
    vctx.line = line;
    if (!isEntryKey(key)) contentFail(doc, line, "unknown key \"" + key + "\" in an object entry");
    if (key == "name") {
      if (!v.is_string() || v.get<std::string>().empty()) fail("expected a non-empty string");
      o.name = v.get<std::string>();
    } else if (key == "tag") {
      if (!v.is_string()) fail("expected a string");
      o.tag = v.get<std::string>();
    } else if (key == "layer") {
      if (v.is_string()) {
        int l = Layers::index(v.get<std::string>());
        if (l < 0)
          fail("unknown layer \"" + v.get<std::string>() +
               "\" (layers are listed in scenes/build.json)");
        o.layer = l;
      } else if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < Layers::kMax) {
        o.layer = v.get<int>();
      } else {
        fail("expected a layer name");
      }
    } else if (key == "active") {
      if (!v.is_boolean()) fail("expected true or false");
      o.setActive(v.get<bool>());
    } else if (key == "position") {
      Vec3 p;
      FieldCodec<Vec3>::read(v, p, vctx);
      o.transform().setLocalPosition(p);
    } else if (key == "rotation") {
      Quat q;
      FieldCodec<Quat>::read(v, q, vctx);
      o.transform().setLocalRotation(q);
    } else if (key == "scale") {
      Vec3 s;
      // A bare number is shorthand for uniform scale: 2 means twice the size on each axis.
      if (v.is_number())
        s = Vec3(v.get<float>());
      else
        FieldCodec<Vec3>::read(v, s, vctx);
      o.transform().setLocalScale(s);
    } else if (key == "components") {
      if (!v.is_array()) fail("expected a list of components");
      for (auto& c : v) {
        if (!c.is_object()) contentFail(doc, line, "a component must be an object with a \"type\"");
        auto t = c.find("type");
        if (t == c.end() || !t->is_string())
          contentFail(doc, lineOf(c), "component without a \"type\"");
        const TypeInfo* type = Registry::find(t->get<std::string>());
        if (!type)
          contentFail(doc, lineOf(c, "type"),
                      "unknown component \"" + t->get<std::string>() + "\"");
        if (!type->create)
          contentFail(doc, lineOf(c, "type"), "\"" + type->name + "\" cannot be added (abstract)");
        Component* comp = isInstance ? o.getComponent(*type) : nullptr;
        // On a template copy, naming a type it already has changes that component instead of
        // adding a second. The exact type comparison rejects a match of another type, such as a
        // derived one, so the named type is then added.
        if (!comp || &comp->type() != type) comp = o.addComponent(*type);
        // The address stays valid because c refers to the element inside the document, not to a
        // copy.
        pending.push_back({comp->handleId(), &c});
      }
    } else if (key == "children") {
      if (!v.is_array()) fail("expected a list of object entries");
      // Children listed here are added as new objects, even on a template copy; "override" is the
      // way to change the ones it already has. They stay templates when their parent is one.
      for (auto& child : v) buildEntry(doc, child, &o, o.isTemplate(), pending);
    } else if (key == "override") {
      if (!isInstance) fail("only a template instance can override its objects");
      if (!v.is_object()) fail("expected an object of \"Child/Path\": { entry }");
      forEachMember(v, [&](const std::string& path, const Json& partial) {
        Object* target = o.findChild(path);
        if (!target)
          contentFail(doc, lineOf(v, path), "no object \"" + path + "\" inside the template copy");
        // Passing true lets the partial entry change components the target already has, and allows
        // a further "override" inside it.
        applyEntry(doc, partial, *target, pending, true);
      });
    }
  });
}

// The second pass: reads the queued fields now that all of the file's objects exist. Entries run
// in queue order, so when a template copy lists the same component twice, the later values win.
void Content::applyPending(const ContentDoc& doc, std::vector<Pending>& pending,
                           const std::vector<Object*>& roots) {
  FileContext ctx(doc, roots);
  for (auto& p : pending) {
    auto* c = static_cast<Component*>(HandleTable::get(p.component));
    // The handle no longer leads to a component, so there is nothing to fill in.
    if (!c) continue;
    const Json& fields = *p.fields;
    forEachMember(fields, [&](const std::string& key, const Json& value) {
      // Already used to choose the component's class, so it is not looked up as a field.
      if (key == "type") return;
      ctx.line = lineOf(fields, key);
      const FieldInfo* f = c->type().field(key);
      if (!f) ctx.fail("unknown field \"" + key + "\" on " + c->type().name);
      // Copied because reading a nested value may move ctx.line, and the handler below should name
      // the line of this field.
      const int line = ctx.line;
      try {
        f->read(c, value, ctx);
      } catch (const ContentError&) {
        // Already carries its file and line. Other exceptions, such as a JSON type mismatch, know
        // neither and are wrapped below.
        throw;
      } catch (const std::exception& e) {
        contentFail(doc, line, "field \"" + key + "\": " + e.what());
      }
    });
  }
}

// Returns the template for a path, building it on first use and reusing it afterwards. Other
// templates named inside the file come back through here recursively by way of buildEntry().
Object& Content::loadTemplate(const std::string& path) {
  if (auto it = templates_.find(path); it != templates_.end()) return *it->second;
  // Paths must stay below resources: an empty path, a leading slash or ".." anywhere in the text
  // is refused, which also rules out a name like "a..b".
  if (path.empty() || path.find("..") != std::string::npos || path.front() == '/')
    throw ContentError(displayName(root_, "resources"), 0, "bad template path \"" + path + "\"");
  const std::string display = displayName(root_, "resources/" + path + ".json");
  // loading_ holds the templates now being built, outermost first. If A includes B and B includes
  // A, the second request for A finds it here and stops, where it would otherwise recurse without
  // end.
  if (std::find(loading_.begin(), loading_.end(), path) != loading_.end())
    throw ContentError(display, 0, "template includes itself");
  ContentDoc doc = loadContentFile(root_ / "resources" / (path + ".json"), display);
  // Pushed only after the file has been read, so a missing or malformed file leaves no entry
  // behind.
  loading_.push_back(path);
  std::vector<Object*> built;
  try {
    if (!doc.root.is_object())
      contentFail(doc, lineOf(doc.root), "a template file holds one object entry");
    Json list = Json::array({doc.root});
    // Lines live inside the entry itself, so the copy in the one-element list keeps them.
    built = buildObjects(doc, list, true);
  } catch (...) {
    // Without this, a later attempt after a failure would be mistaken for a template that includes
    // itself.
    loading_.pop_back();
    throw;
  }
  loading_.pop_back();
  // Cached only on success, so a failed template is tried again on the next request. The list held
  // one entry, so front() exists.
  templates_[path] = built.front();
  return *built.front();
}

// For callers that prefer null to an exception. Failures are not remembered, so each failing call
// logs again.
Object* Content::tryLoadTemplate(const std::string& path) {
  try {
    return &loadTemplate(path);
  } catch (const ContentError& e) {
    log::error("{}", e.what());
    return nullptr;
  }
}

// Uses the current world's Content; null can mean either that no world exists or that the template
// failed to load.
Object* loadTemplate(const std::string& path) {
  World* w = World::current();
  return w ? w->system<Content>().tryLoadTemplate(path) : nullptr;
}

}  // namespace rw
