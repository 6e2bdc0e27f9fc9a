#pragma once
// Content files: JSON with // and /* */ comments, read into an nlohmann DOM that remembers
// source lines so every loader can stop with "file:line: what is wrong".
//
// Line bookkeeping lives inside each parsed object as hidden members: key "\x01" holds the line
// of the object's '{', key "\x01" + name the line of member `name`'s key. Lines are 1-based;
// 0 means unknown (a value built in code, or a file that could not be read). Iterate objects
// with forEachMember() and print them via stripHidden() so the bookkeeping never leaks out.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "engine/math/Types.h"

namespace rw {

// what() is "file:line: message".
struct ContentError : std::runtime_error {
  ContentError(std::string file, int line, std::string message);
  std::string file;
  int line = 0;
  std::string message;  // without the "file:line: " prefix
};

struct ContentDoc {
  std::string file;  // display name used in errors, e.g. "content/scenes/demo.json"
  nlohmann::json root;
};

// Throws ContentError on any syntax error, on duplicate keys and on nesting deeper than
// kMaxContentDepth; never crashes on bad input.
ContentDoc parseContent(std::string_view text, std::string displayName);
// "file:0: cannot read file" when the file is missing or unreadable. An empty displayName
// falls back to the path.
ContentDoc loadContentFile(const std::filesystem::path& path, std::string displayName);
// A regular file's bytes in one read; false when it is missing, not a regular file or unreadable.
bool readWholeFile(const std::filesystem::path& path, std::string& out);

inline constexpr int kMaxContentDepth = 256;

bool isHiddenKey(std::string_view key);
int lineOf(const nlohmann::json& object);                        // line of '{', 0 if unknown
int lineOf(const nlohmann::json& object, std::string_view key);  // line of key, else lineOf(object)

// f(const std::string& key, const nlohmann::json& value) for each member in key order, without
// the bookkeeping. Does nothing for a non-object.
template <class F>
void forEachMember(const nlohmann::json& object, F&& f) {
  if (!object.is_object()) return;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!isHiddenKey(it.key())) f(it.key(), it.value());
  }
}

[[noreturn]] void contentFail(const ContentDoc& doc, int line, std::string message);

// Deep copy without the bookkeeping keys, for printing and comparing.
nlohmann::json stripHidden(const nlohmann::json& value);

// "a number", "a string", "an object", ... for messages such as "expected X, got Y".
std::string_view typeName(const nlohmann::json& value);

// Required typed fields of `object`. A missing field, a wrong type or a bad value throws
// ContentError at the key's line (the object's line when the key is absent), e.g.
//   demo.json:14: field "Speed": expected a number, got a string
float asFloat(const ContentDoc& doc, const nlohmann::json& object, std::string_view key);
int asInt(const ContentDoc& doc, const nlohmann::json& object, std::string_view key);
bool asBool(const ContentDoc& doc, const nlohmann::json& object, std::string_view key);
std::string asString(const ContentDoc& doc, const nlohmann::json& object, std::string_view key);
// [x, y, z]
Vec3 asVec3(const ContentDoc& doc, const nlohmann::json& object, std::string_view key);
// [r, g, b] or [r, g, b, a] with channels 0..1, or "#RRGGBB" / "#RRGGBBAA" (each byte / 255).
Color asColor(const ContentDoc& doc, const nlohmann::json& object, std::string_view key);

}  // namespace rw
