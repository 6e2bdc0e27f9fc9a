/*
 * Holds the process-wide log threshold, first taken from the RW_LOG environment variable, and
 * prints lines that the header's templates have already let through.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rw::log {
namespace {

Level initialLevel() {
  // Matching is exact; an unset or unrecognised value gives Info.
  const char* env = std::getenv("RW_LOG");
  if (!env) return Level::Info;
  if (!std::strcmp(env, "debug")) return Level::Debug;
  if (!std::strcmp(env, "warn")) return Level::Warn;
  if (!std::strcmp(env, "error")) return Level::Error;
  if (!std::strcmp(env, "off")) return Level::Off;
  return Level::Info;
}

Level g_level = initialLevel();

}  // namespace

void setLevel(Level l) { g_level = l; }
Level level() { return g_level; }

void write(Level l, std::string_view message) {
  static const char* names[] = {"debug", "info", "warn", "error"};
  // A string_view need not end in a null, so its length goes in as the precision.
  std::fprintf(stderr, "[%s] %.*s\n", names[static_cast<int>(l)], static_cast<int>(message.size()),
               message.data());
}

}  // namespace rw::log
