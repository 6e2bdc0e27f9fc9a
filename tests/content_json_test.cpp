/*
 * Checks that JSON content with comments parses into values that remember their source lines, and
 * that mistakes are reported as file, line and message. Line numbers travel inside the parsed tree
 * under hidden keys that start with U+0001, so the tests look lines up through lineOf() and strip
 * those keys before comparing values with nlohmann's own parser. Syntax errors come from
 * parseContent(), wrong types and missing fields from the typed readers, and unreadable files from
 * loadContentFile(); all three end in a ContentError.
 */
#include "engine/scene/ContentJson.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rw {
namespace {

using json = nlohmann::json;

// Line numbers are written beside each line; the raw string starts on line 1.
constexpr const char* kScene = R"({                                  // 1
  "Name": "demo", // a "quoted" { brace in a comment    2

  /* a block comment      4
     spanning "three" lines {  [
   */
  "Note": "first\nsecond\\n third",                      // 7
  "Speed": 12.5,
  "Player":                                              // 9
  {                                                      // 10
    "Tag": "Player", "Layer": 3                          // 11
  },
  "Objects": [                                           // 13
    { "Name": "a", "Hp": 1                               // 14
    },
    /**/ {                                               // 16
      "Name": "b",                                       // 17
      "Children": [ [ {"Name": "c"} ] ]                  // 18
    }
  ],
  // trailing comment
  "Last": true                                           // 22
}
)";

struct LineCase {
  std::vector<std::string> path;  // object keys / array indices from the root
  std::string key;                // "" means the object's own '{'
  int line;
};

// Follows object keys and, inside arrays, decimal indices. Each step must exist, because the const
// operator[] of nlohmann::json has undefined behaviour on a missing key. The result points into
// root, which must outlive it.
const json& walk(const json& root, const std::vector<std::string>& path) {
  const json* j = &root;
  for (const std::string& step : path) {
    j = j->is_array() ? &(*j)[std::stoul(step)] : &(*j)[step];
  }
  return *j;
}

// Shared by the LF and CRLF tests, which must give the same line numbers. The scene text sets
// traps for a line counter: quotes and braces inside comments, a block comment over several lines,
// and a comment right before a brace.
void expectLines(const std::string& text) {
  ContentDoc doc = parseContent(text, "scenes/demo.json");
  const LineCase cases[] = {
      {{}, "", 1},
      {{}, "Name", 2},
      {{}, "Note", 7},
      {{}, "Speed", 8},
      {{}, "Player", 9},
      {{"Player"}, "", 10},
      {{"Player"}, "Tag", 11},
      {{"Player"}, "Layer", 11},
      {{}, "Objects", 13},
      {{"Objects", "0"}, "", 14},
      {{"Objects", "0"}, "Hp", 14},
      {{"Objects", "1"}, "", 16},
      {{"Objects", "1"}, "Name", 17},
      {{"Objects", "1"}, "Children", 18},
      {{"Objects", "1", "Children", "0", "0"}, "", 18},
      {{"Objects", "1", "Children", "0", "0"}, "Name", 18},
      {{}, "Last", 22},
      {{"Player"}, "NoSuchKey", 10},  // falls back to the object's line
  };
  for (const LineCase& c : cases) {
    const json& obj = walk(doc.root, c.path);
    int line = c.key.empty() ? lineOf(obj) : lineOf(obj, c.key);
    EXPECT_EQ(line, c.line) << "path size " << c.path.size() << " key '" << c.key << "'";
  }
  EXPECT_EQ(doc.root["Note"], "first\nsecond\\n third");
}

TEST(ContentJson, LinesOfObjectsAndKeysAreExact) { expectLines(kScene); }

TEST(ContentJson, LinesAreExactWithCrlfEndings) {
  std::string crlf;
  for (char c : std::string(kScene)) {
    // The pair \r\n must count as one line break; counting both characters would double the line
    // numbers.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  expectLines(crlf);
}

TEST(ContentJson, ValuesBuiltInCodeHaveNoLine) {
  json built = {{"a", 1}};
  EXPECT_EQ(lineOf(built), 0);
  EXPECT_EQ(lineOf(built, "a"), 0);
  EXPECT_EQ(lineOf(json(5)), 0);
  EXPECT_EQ(lineOf(json::array()), 0);
}

TEST(ContentJson, HiddenKeysAreSkippedAndStripped) {
  ContentDoc doc = parseContent(kScene, "scenes/demo.json");

  std::vector<std::string> keys;
  forEachMember(doc.root["Player"], [&](const std::string& k, const json&) { keys.push_back(k); });
  // nlohmann keeps object keys sorted, so "Layer" comes before "Tag" although the text has them
  // the other way round.
  EXPECT_EQ(keys, (std::vector<std::string>{"Layer", "Tag"}));
  // Both forms count as hidden: the bare marker character and the marker followed by a key name.
  // An empty key is an ordinary one.
  EXPECT_TRUE(isHiddenKey(std::string(1, '\x01')));
  EXPECT_TRUE(isHiddenKey(std::string(1, '\x01') + "Tag"));
  EXPECT_FALSE(isHiddenKey("Tag"));
  EXPECT_FALSE(isHiddenKey(""));

  // nlohmann's own parser is the reference for the values.
  json plain = stripHidden(doc.root);
  // The arguments are no callback, exceptions on, comments ignored, so both parsers accept the
  // same scene text.
  EXPECT_EQ(plain, json::parse(kScene, nullptr, true, /*ignore_comments=*/true));
  EXPECT_EQ(plain.dump().find('\x01'), std::string::npos);
}

struct ErrorCase {
  const char* name;
  std::string text;
  int line;
  std::string message;  // expected part of the message
};

TEST(ContentJson, SyntaxErrorsReportTheLine) {
  const ErrorCase cases[] = {
      {"missing comma, same line", "{\n  \"a\": 1 \"b\": 2\n}", 2,
       "syntax error while parsing object: unexpected string literal; expected ',' or '}'"},
      // Found where the next member starts, as with any parser.
      {"missing comma, next line", "{\n  \"a\": 1\n  \"b\": 2\n}", 3, "expected ',' or '}'"},
      {"missing comma in array", "{\"a\": [1,\n 2\n 3]}", 3, "expected ',' or ']'"},
      {"trailing comma", "{\n  \"a\": 1,\n}", 3, "unexpected '}'; expected string literal"},
      {"missing value", "{\n  \"a\":\n\n}", 4, "unexpected '}'"},
      {"trailing garbage", "{}\n\n  x", 3, "expected end of input"},
      {"second document", "{}\n{}", 2, "expected end of input"},
      {"unterminated string", "{\n  \"a\": \"abc\n}", 2, "invalid string"},
      {"unterminated string at end", "{\n  \"a\": \"abc", 2, "missing closing quote"},
      {"unclosed object", "{\n  \"a\": 1\n", 2, "unexpected end of input"},
      {"unterminated comment", "{\n  /* no end\n\n", 3, "missing closing '*/'"},
      {"single slash", "{\n / \"a\": 1}", 2, "invalid comment"},
      {"bad literal", "{\n  \"a\": tru\n}", 2, "invalid literal at '\"a\": tru'"},
      {"long open comment", "{\n  /*" + std::string(5000, 'x') + "\n", 2, "missing closing '*/'"},
      {"number overflow", "{\n\n  \"a\": 1e999}", 3, "number overflow"},
      {"empty input", "", 1, "unexpected end of input"},
      {"only a comment", "// nothing\n", 1, "unexpected end of input"},
      {"duplicate key", "{\n  \"a\": 1,\n  \"a\": 2\n}", 3, "duplicate key \"a\""},
      {"bookkeeping key", "{\n  \"\\u0001a\": 1\n}", 2, "must not start with U+0001"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      parseContent(c.text, "scenes/demo.json");
      // Without this, input that is wrongly accepted would pass the case unnoticed.
      ADD_FAILURE() << "parsed";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file, "scenes/demo.json");
      EXPECT_EQ(e.line, c.line) << e.what();
      EXPECT_NE(e.message.find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()),
                "scenes/demo.json:" + std::to_string(c.line) + ": " + e.message);
      // The library's own prefix and column are taken out of the message, and its length stays
      // bounded even for the case with 5000 characters in an open comment.
      EXPECT_EQ(e.message.find("json.exception"), std::string::npos) << e.what();
      EXPECT_EQ(e.message.find("column"), std::string::npos) << e.what();
      EXPECT_LT(e.message.size(), 160u) << e.what();
    }
  }
}

TEST(ContentJson, NeverCrashesOnTruncatedOrDeepInput) {
  const std::string text = std::string(kScene) + "// \xc3\xa9 \"\\u00e9\"\n";
  int parsed = 0;
  // Includes n == text.size(), so the whole text is tried too. A prefix must either parse to the
  // same values as nlohmann gives or throw a ContentError with a line inside the text.
  for (std::size_t n = 0; n <= text.size(); ++n) {
    std::string prefix = text.substr(0, n);
    try {
      ContentDoc doc = parseContent(prefix, "t.json");
      EXPECT_EQ(stripHidden(doc.root), json::parse(prefix, nullptr, true, true));
      ++parsed;
    } catch (const ContentError& e) {
      EXPECT_GE(e.line, 1);
      EXPECT_LE(e.line, 24);
    }
  }
  // Only prefixes ending after the closing brace are whole documents.
  EXPECT_GT(parsed, 0);

  auto nested = [](int depth, const std::string& inner) {
    return std::string(depth, '[') + inner + std::string(depth, ']');
  };
  // The limit itself is still allowed.
  EXPECT_NO_THROW(parseContent(nested(kMaxContentDepth, "1"), "ok.json"));
  try {
    parseContent("\n" + nested(100000, ""), "deep.json");
    ADD_FAILURE() << "parsed";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.line, 2);
    EXPECT_NE(e.message.find("nesting deeper than"), std::string::npos) << e.what();
  }
  EXPECT_THROW(parseContent(std::string(100000, '['), "open.json"), ContentError);
}

struct FieldCase {
  const char* name;
  std::string value;  // JSON text of the field "F" on line 3
  std::string message;
};

TEST(ContentJson, TypedAccessNamesFileLineAndField) {
  // Key on line 3, value on line 4: the key's line is the one reported.
  auto docFor = [](const std::string& value) {
    return parseContent("{\n  \"Other\": 0,\n  \"F\":\n    " + value + "\n}", "scenes/demo.json");
  };
  using Access = void (*)(const ContentDoc&, const json&);
  // Each row pairs a reader with a value it must refuse. The lambdas capture nothing, so they
  // convert to plain function pointers. Elements and channels are counted from 1 in the messages:
  // the "2" in [1, "2", 3] is element 2. 3000000000 is refused because it exceeds the 32-bit
  // maximum of 2147483647, and 1e300 because no float can hold it.
  const std::pair<Access, FieldCase> cases[] = {
      {[](auto& d, auto& o) { asFloat(d, o, "F"); },
       {"float from string", "\"fast\"", "field \"F\": expected a number, got a string"}},
      {[](auto& d, auto& o) { asFloat(d, o, "F"); },
       {"float too big", "1e300", "field \"F\": 1e+300 is out of range"}},
      {[](auto& d, auto& o) { asInt(d, o, "F"); },
       {"int from fraction", "1.5", "field \"F\": expected an integer, got 1.5"}},
      {[](auto& d, auto& o) { asInt(d, o, "F"); },
       {"int too big", "3000000000", "field \"F\": 3000000000 is out of range for an integer"}},
      {[](auto& d, auto& o) { asInt(d, o, "F"); },
       {"int from bool", "true", "field \"F\": expected an integer, got a boolean"}},
      {[](auto& d, auto& o) { asBool(d, o, "F"); },
       {"bool from number", "1", "field \"F\": expected true or false, got a number"}},
      {[](auto& d, auto& o) { asString(d, o, "F"); },
       {"string from null", "null", "field \"F\": expected a string, got null"}},
      {[](auto& d, auto& o) { asVec3(d, o, "F"); },
       {"vec3 too short", "[1, 2]", "field \"F\": expected an array of 3 numbers, got 2 elements"}},
      {[](auto& d, auto& o) { asVec3(d, o, "F"); },
       {"vec3 element", "[1, \"2\", 3]",
        "field \"F\": expected an array of 3 numbers, got a string as element 2"}},
      {[](auto& d, auto& o) { asVec3(d, o, "F"); },
       {"vec3 from object", "{}", "field \"F\": expected an array of 3 numbers, got an object"}},
      {[](auto& d, auto& o) { asColor(d, o, "F"); },
       {"colour channel", "[0.5, 1.5, 0]", "field \"F\": channel 2 is 1.5, expected 0..1"}},
      {[](auto& d, auto& o) { asColor(d, o, "F"); },
       {"colour size", "[1, 1]", "got an array of 2"}},
      {[](auto& d, auto& o) { asColor(d, o, "F"); },
       {"colour hex", "\"#12345\"", "got \"#12345\""}},
      {[](auto& d, auto& o) { asColor(d, o, "F"); },
       {"colour hex digit", "\"#12345G\"", "got \"#12345G\""}},
  };
  for (const auto& [access, c] : cases) {
    SCOPED_TRACE(c.name);
    ContentDoc doc = docFor(c.value);
    try {
      access(doc, doc.root);
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      // rfind() with position 0 can match at the start and nowhere else, so this is a "starts
      // with" test.
      EXPECT_EQ(std::string(e.what()).rfind("scenes/demo.json:3: ", 0), 0u) << e.what();
      EXPECT_NE(e.message.find(c.message), std::string::npos) << e.what();
    }
  }

  ContentDoc doc = docFor("1");
  try {
    // A missing field has no line of its own, so the error gives the line of the object's brace,
    // which is 1.
    asFloat(doc, doc.root, "Speed");
    ADD_FAILURE() << "accepted a missing field";
  } catch (const ContentError& e) {
    EXPECT_STREQ(e.what(), "scenes/demo.json:1: missing field \"Speed\"");
  }
  EXPECT_THROW(asFloat(doc, json::array(), "F"), ContentError);
}

TEST(ContentJson, TypedAccessReadsGoodValues) {
  ContentDoc doc = parseContent(R"({
    "f": 2, "i": 3.0, "n": -7, "b": false, "s": "hi",
    "v": [1, -2.5, 3e2],
    "c3": [0, 0.5, 1], "c4": [0.25, 0.5, 0.75, 0], "h6": "#FF8000", "h8": "#00ff0080"
  })",
                                "t.json");
  const json& r = doc.root;
  EXPECT_FLOAT_EQ(asFloat(doc, r, "f"), 2.0f);
  // A number with a fraction part of zero is accepted as an integer; 1.5 was refused in the test
  // above.
  EXPECT_EQ(asInt(doc, r, "i"), 3);
  EXPECT_EQ(asInt(doc, r, "n"), -7);
  EXPECT_FALSE(asBool(doc, r, "b"));
  EXPECT_EQ(asString(doc, r, "s"), "hi");
  EXPECT_EQ(asVec3(doc, r, "v"), Vec3(1, -2.5f, 300));
  // Three channels get alpha 1; with four, the last one is the alpha.
  EXPECT_EQ(asColor(doc, r, "c3"), (Color{0, 0.5f, 1, 1}));
  EXPECT_EQ(asColor(doc, r, "c4"), (Color{0.25f, 0.5f, 0.75f, 0}));
  // Hex pairs are divided by 255, so 80 (128) becomes 128 / 255. Upper and lower case both work,
  // and a fourth pair is the alpha.
  EXPECT_EQ(asColor(doc, r, "h6"), (Color{1, 128 / 255.0f, 0, 1}));
  EXPECT_EQ(asColor(doc, r, "h8"), (Color{0, 1, 0, 128 / 255.0f}));
}

TEST(ContentJson, LoadContentFile) {
  namespace fs = std::filesystem;
  // The process id keeps test runs that happen at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("rw_content_json_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    // These streams are temporaries, closed at the end of each statement, so the files are
    // complete before they are read.
    std::ofstream(dir / "a.json") << "// scene\n{\n  \"x\": 1\n}\n";
    std::ofstream(dir / "bad.json") << "{\n  \"x\": \n}\n";
    std::ofstream(dir / "empty.json");
  }
  ContentDoc doc = loadContentFile(dir / "a.json", "content/scenes/a.json");
  // The document carries the name passed in, not the path on disk, and error messages use it too.
  EXPECT_EQ(doc.file, "content/scenes/a.json");
  EXPECT_EQ(lineOf(doc.root, "x"), 3);

  // Returns the error text, or "loaded" when nothing was thrown, so a wrong success shows up as a
  // failed comparison.
  auto errorOf = [](const fs::path& p) -> std::string {
    try {
      loadContentFile(p, "content/x.json");
    } catch (const ContentError& e) {
      return e.what();
    }
    return "loaded";
  };
  EXPECT_EQ(errorOf(dir / "missing.json"), "content/x.json:0: cannot read file");
  EXPECT_EQ(errorOf(dir), "content/x.json:0: cannot read file");
  EXPECT_EQ(errorOf(dir / "bad.json").rfind("content/x.json:3: syntax error", 0), 0u);
  EXPECT_EQ(errorOf(dir / "empty.json").rfind("content/x.json:1: syntax error", 0), 0u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rw
