#include "backends/desktop/CompilerPages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "engine/core/Log.h"

namespace rw::desktop {

void CompilerPages::find(const std::string& library) {
  ranges_.clear();
#ifdef __linux__
  FILE* f = std::fopen("/proc/self/maps", "r");
  if (!f) return;
  char line[1024];
  while (std::fgets(line, sizeof line, f)) {
    unsigned long begin = 0, end = 0, offset = 0;
    char perms[8] = {};
    int path = 0;
    if (std::sscanf(line, "%lx-%lx %7s %lx %*s %*s %n", &begin, &end, perms, &offset, &path) < 4)
      continue;
    // Only code: read-only, executable, private. Relocated data of the library is written at
    // load time and would come back from the file without its relocations.
    if (std::strcmp(perms, "r-xp") != 0 || path <= 0) continue;
    if (!std::strstr(line + path, library.c_str())) continue;
    ranges_.push_back({begin, end});
  }
  std::fclose(f);
#else
  (void)library;
#endif
}

void CompilerPages::release() {
#ifdef __linux__
  for (const Range& r : ranges_)
    if (madvise(reinterpret_cast<void*>(r.begin), r.end - r.begin, MADV_DONTNEED) != 0) {
      log::debug("compiler pages: madvise refused ({}); kept", std::strerror(errno));
      ranges_.clear();
      return;
    }
#endif
}

}  // namespace rw::desktop
