#include "engine/scene/ContentJson.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace rw {

using json = nlohmann::json;

namespace {

constexpr char kHidden = '\x01';

std::string hiddenKey(std::string_view key) {
  std::string k(1, kHidden);
  k += key;
  return k;
}

// Walks the text for nlohmann's lexer and counts the newlines it has consumed. Copies share the
// counter, since the parser keeps its own copies. The lexer never reads ahead of a '{' or of a
// key's closing quote, so at those events the counter is exactly their line.
class LineCountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  LineCountingIterator(const char* p, int* newlines) : p_(p), newlines_(newlines) {}

  reference operator*() const { return *p_; }
  LineCountingIterator& operator++() {
    if (*p_ == '\n') ++*newlines_;
    ++p_;
    return *this;
  }
  LineCountingIterator operator++(int) {
    LineCountingIterator old = *this;
    ++*this;
    return old;
  }
  bool operator==(const LineCountingIterator& o) const { return p_ == o.p_; }

 private:
  const char* p_;
  int* newlines_;
};

// Where nlohmann's error points: it reports how many characters it had read, the last of them
// being the offending one. Running off the end is blamed on the last line that exists, not on
// the empty one after a final '\n'.
struct ErrorSpot {
  int line;
  std::string excerpt;  // that line up to the offending character, short and printable
};

ErrorSpot errorSpot(std::string_view text, std::size_t position) {
  std::size_t at = position == 0 ? 0 : position - 1;
  if (at >= text.size()) {
    at = text.size();
    if (at > 0 && text[at - 1] == '\n') --at;
  }
  ErrorSpot spot{1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n')), {}};

  std::size_t begin = text.rfind('\n', at == 0 ? 0 : at - 1);
  begin = (begin == std::string_view::npos || begin >= at) ? 0 : begin + 1;
  std::string_view line = text.substr(begin, std::min(at + 1, text.size()) - begin);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  constexpr std::size_t kMaxExcerpt = 32;
  if (line.size() > kMaxExcerpt) {
    spot.excerpt = "...";
    line = line.substr(line.size() - kMaxExcerpt);
  }
  for (char c : line) spot.excerpt += (c >= 0x20 && c < 0x7f) ? c : '?';
  return spot;
}

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

// "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error while parsing
// object - unexpected string literal; expected '}'" -> "syntax error while parsing object:
// unexpected string literal; expected ',' or '}'". The line is reported separately, and
// nlohmann's "last read" (everything since the last string or number, which after an open
// comment is the rest of the file) becomes a short excerpt of the line.
std::string tidyParseMessage(std::string s, const ErrorSpot& spot) {
  if (s.rfind("[json.exception.", 0) == 0) {
    std::size_t close = s.find("] ");
    if (close != std::string::npos) s.erase(0, close + 2);
  }
  if (s.rfind("parse error", 0) == 0) {
    std::size_t colon = s.find(": ");
    if (colon != std::string::npos) s.erase(0, colon + 2);
  }
  std::size_t dash = s.find(" - ");
  if (s.rfind("syntax error", 0) == 0 && dash != std::string::npos) s.replace(dash, 3, ": ");

  constexpr std::string_view kLastRead = "; last read: '";
  if (std::size_t from = s.find(kLastRead); from != std::string::npos) {
    std::size_t to = s.rfind("'; expected ");
    to = (to != std::string::npos && to >= from + kLastRead.size()) ? to + 1 : s.size();
    s.replace(from, to - from, spot.excerpt.empty() ? "" : fmt::format(" at '{}'", spot.excerpt));
  }
  // After a member or element either separator is fine; nlohmann names only the closing one.
  if (s.rfind("syntax error while parsing object: ", 0) == 0) {
    replaceAll(s, "; expected '}'", "; expected ',' or '}'");
  }
  if (s.rfind("syntax error while parsing array: ", 0) == 0) {
    replaceAll(s, "; expected ']'", "; expected ',' or ']'");
  }
  return s;
}

// Builds the DOM like nlohmann's json_sax_dom_parser, adding the line bookkeeping.
class LineSaxBuilder {
 public:
  LineSaxBuilder(std::string_view text, const std::string& file, const int* newlines)
      : text_(text), file_(file), newlines_(newlines) {}

  json root;

  bool null() { return value(nullptr); }
  bool boolean(bool v) { return value(v); }
  bool number_integer(json::number_integer_t v) { return value(v); }
  bool number_unsigned(json::number_unsigned_t v) { return value(v); }
  bool number_float(json::number_float_t v, const json::string_t&) { return value(v); }
  bool string(json::string_t& v) { return value(std::move(v)); }
  bool binary(json::binary_t& v) { return value(json::binary(std::move(v))); }

  bool start_object(std::size_t) {
    checkDepth();
    json* object = place(json::value_t::object);
    (*object)[std::string(1, kHidden)] = line();
    stack_.push_back(object);
    return true;
  }

  bool key(json::string_t& k) {
    json& object = *stack_.back();
    if (isHiddenKey(k)) fail(line(), "keys must not start with U+0001");
    if (object.contains(k)) fail(line(), fmt::format("duplicate key \"{}\"", k));
    object[hiddenKey(k)] = line();
    member_ = &object[k];  // std::map nodes stay put, so the pointer survives later inserts
    return true;
  }

  bool end_object() {
    stack_.pop_back();
    return true;
  }

  bool start_array(std::size_t) {
    checkDepth();
    stack_.push_back(place(json::value_t::array));
    return true;
  }

  bool end_array() {
    stack_.pop_back();
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    ErrorSpot spot = errorSpot(text_, position);
    fail(spot.line, tidyParseMessage(e.what(), spot));
  }

 private:
  int line() const { return *newlines_ + 1; }

  [[noreturn]] void fail(int line, std::string message) const {
    throw ContentError(file_, line, std::move(message));
  }

  // Later loaders recurse over the tree; a hostile file must not take them down.
  void checkDepth() const {
    if (stack_.size() >= static_cast<std::size_t>(kMaxContentDepth)) {
      fail(line(), fmt::format("nesting deeper than {} levels", kMaxContentDepth));
    }
  }

  template <class V>
  bool value(V&& v) {
    place(std::forward<V>(v));
    return true;
  }

  // Slot for a new value: the root, the next array element or the member named by key().
  // Only the containers on stack_ are still open, and an array only grows at its back, so the
  // pointers held there never dangle.
  template <class V>
  json* place(V&& v) {
    if (stack_.empty()) {
      root = json(std::forward<V>(v));
      return &root;
    }
    json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.emplace_back(std::forward<V>(v));
      return &parent.back();
    }
    *member_ = json(std::forward<V>(v));
    return member_;
  }

  std::string_view text_;
  const std::string& file_;
  const int* newlines_;
  std::vector<json*> stack_;
  json* member_ = nullptr;
};

[[noreturn]] void fieldFail(const ContentDoc& doc, const json& object, std::string_view key,
                            std::string_view what) {
  contentFail(doc, lineOf(object, key), fmt::format("field \"{}\": {}", key, what));
}

const json& field(const ContentDoc& doc, const json& object, std::string_view key) {
  if (!object.is_object()) {
    contentFail(
        doc, lineOf(object),
        fmt::format("field \"{}\": expected an object to hold it, got {}", key, typeName(object)));
  }
  auto it = object.find(key);
  if (it == object.end()) {
    contentFail(doc, lineOf(object), fmt::format("missing field \"{}\"", key));
  }
  return *it;
}

// Rejects values a float cannot hold (JSON has no inf or nan, but 1e300 is valid JSON).
float toFloat(const ContentDoc& doc, const json& object, std::string_view key, const json& v) {
  double d = v.get<double>();
  if (!(std::fabs(d) <= std::numeric_limits<float>::max())) {
    fieldFail(doc, object, key, fmt::format("{} is out of range", v.dump()));
  }
  return static_cast<float>(d);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

ContentError::ContentError(std::string file_, int line_, std::string message_)
    : std::runtime_error(fmt::format("{}:{}: {}", file_, line_, message_)),
      file(std::move(file_)),
      line(line_),
      message(std::move(message_)) {}

ContentDoc parseContent(std::string_view text, std::string displayName) {
  ContentDoc doc{std::move(displayName), {}};
  int newlines = 0;
  LineSaxBuilder builder(text, doc.file, &newlines);
  LineCountingIterator first(text.data(), &newlines);
  LineCountingIterator last(text.data() + text.size(), &newlines);
  bool ok = json::sax_parse(first, last, &builder, json::input_format_t::json, /*strict=*/true,
                            /*ignore_comments=*/true);
  // Every failure path above throws; this only guards a future handler that returns false.
  if (!ok) contentFail(doc, errorSpot(text, text.size() + 1).line, "cannot parse");
  doc.root = std::move(builder.root);
  return doc;
}

ContentDoc loadContentFile(const std::filesystem::path& path, std::string displayName) {
  if (displayName.empty()) displayName = path.generic_string();
  std::string text;
  if (!readWholeFile(path, text)) throw ContentError(std::move(displayName), 0, "cannot read file");
  return parseContent(text, std::move(displayName));
}

bool readWholeFile(const std::filesystem::path& path, std::string& out) {
  out.clear();
  std::error_code ec;
  // A directory opens fine on Linux and then reads as nothing; call that unreadable too.
  std::ifstream in(path, std::ios::binary);
  if (!in || !std::filesystem::is_regular_file(path, ec)) return false;
  if (const auto size = std::filesystem::file_size(path, ec); !ec) out.reserve(size);
  // Sized reads, not a character iterator: content and sounds are read at every load.
  char buf[1 << 16];
  while (in.read(buf, sizeof buf) || in.gcount() > 0)
    out.append(buf, static_cast<size_t>(in.gcount()));
  return !in.bad();
}

bool isHiddenKey(std::string_view key) { return !key.empty() && key.front() == kHidden; }

int lineOf(const json& object) {
  if (!object.is_object()) return 0;
  auto it = object.find(std::string(1, kHidden));
  return it != object.end() && it->is_number_integer() ? it->get<int>() : 0;
}

int lineOf(const json& object, std::string_view key) {
  if (!object.is_object()) return 0;
  auto it = object.find(hiddenKey(key));
  return it != object.end() && it->is_number_integer() ? it->get<int>() : lineOf(object);
}

void contentFail(const ContentDoc& doc, int line, std::string message) {
  throw ContentError(doc.file, line, std::move(message));
}

json stripHidden(const json& value) {
  if (value.is_object()) {
    json out = json::object();
    forEachMember(value, [&](const std::string& k, const json& v) { out[k] = stripHidden(v); });
    return out;
  }
  if (value.is_array()) {
    json out = json::array();
    for (const json& v : value) out.push_back(stripHidden(v));
    return out;
  }
  return value;
}

std::string_view typeName(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "a number";
    case json::value_t::string:
      return "a string";
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "an array";
    default:
      return "an unsupported value";
  }
}

float asFloat(const ContentDoc& doc, const json& object, std::string_view key) {
  const json& v = field(doc, object, key);
  if (!v.is_number())
    fieldFail(doc, object, key, fmt::format("expected a number, got {}", typeName(v)));
  return toFloat(doc, object, key, v);
}

int asInt(const ContentDoc& doc, const json& object, std::string_view key) {
  const json& v = field(doc, object, key);
  if (!v.is_number()) {
    fieldFail(doc, object, key, fmt::format("expected an integer, got {}", typeName(v)));
  }
  constexpr std::int64_t kMin = std::numeric_limits<int>::min();
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  bool fits;
  if (v.is_number_unsigned()) {
    fits = v.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax);
  } else if (v.is_number_integer()) {
    fits = v.get<std::int64_t>() >= kMin && v.get<std::int64_t>() <= kMax;
  } else {
    // 3.0 is an integer written loosely; 1.5 is a mistake.
    double d = v.get<double>();
    if (std::trunc(d) != d) {
      fieldFail(doc, object, key, fmt::format("expected an integer, got {}", v.dump()));
    }
    fits = d >= static_cast<double>(kMin) && d <= static_cast<double>(kMax);
  }
  if (!fits)
    fieldFail(doc, object, key, fmt::format("{} is out of range for an integer", v.dump()));
  return static_cast<int>(v.get<double>());
}

bool asBool(const ContentDoc& doc, const json& object, std::string_view key) {
  const json& v = field(doc, object, key);
  if (!v.is_boolean()) {
    fieldFail(doc, object, key, fmt::format("expected true or false, got {}", typeName(v)));
  }
  return v.get<bool>();
}

std::string asString(const ContentDoc& doc, const json& object, std::string_view key) {
  const json& v = field(doc, object, key);
  if (!v.is_string())
    fieldFail(doc, object, key, fmt::format("expected a string, got {}", typeName(v)));
  return v.get<std::string>();
}

Vec3 asVec3(const ContentDoc& doc, const json& object, std::string_view key) {
  const json& v = field(doc, object, key);
  auto bad = [&](std::string_view got) {
    fieldFail(doc, object, key, fmt::format("expected an array of 3 numbers, got {}", got));
  };
  if (!v.is_array()) bad(typeName(v));
  if (v.size() != 3) bad(fmt::format("{} element{}", v.size(), v.size() == 1 ? "" : "s"));
  Vec3 out;
  for (int i = 0; i < 3; ++i) {
    if (!v[i].is_number()) bad(fmt::format("{} as element {}", typeName(v[i]), i + 1));
    out[i] = toFloat(doc, object, key, v[i]);
  }
  return out;
}

Color asColor(const ContentDoc& doc, const json& object, std::string_view key) {
  const json& v = field(doc, object, key);
  constexpr std::string_view kExpected =
      "expected [r, g, b], [r, g, b, a] or \"#RRGGBB\" / \"#RRGGBBAA\"";
  float c[4] = {1, 1, 1, 1};
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    for (std::size_t i = 1; ok && i < s.size(); i += 2) {
      int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
      ok = hi >= 0 && lo >= 0;
      c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    if (!ok) fieldFail(doc, object, key, fmt::format("{}, got {}", kExpected, v.dump()));
  } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) {
        fieldFail(doc, object, key,
                  fmt::format("{}, got {} as element {}", kExpected, typeName(v[i]), i + 1));
      }
      double d = v[i].get<double>();
      if (!(d >= 0.0 && d <= 1.0)) {
        fieldFail(doc, object, key,
                  fmt::format("channel {} is {}, expected 0..1", i + 1, v[i].dump()));
      }
      c[i] = static_cast<float>(d);
    }
  } else {
    std::string got =
        v.is_array() ? fmt::format("an array of {}", v.size()) : std::string(typeName(v));
    fieldFail(doc, object, key, fmt::format("{}, got {}", kExpected, got));
  }
  return Color{c[0], c[1], c[2], c[3]};
}

}  // namespace rw
