#include "engine/core/Device.h"

#include <fstream>
#include <sstream>
#include <string>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace rw {

namespace {

std::string& versionString() {
  static std::string v = Device::kDefaultVersion;
  return v;
}

int readMemoryMb() {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MemTotal:", 0) != 0) continue;
    std::istringstream fields(line.substr(9));
    long long kb = 0;
    if (fields >> kb && kb > 0) return static_cast<int>(kb / 1024);
  }
#if defined(_SC_PHYS_PAGES) && defined(_SC_PAGE_SIZE)
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && page > 0)
    return static_cast<int>(static_cast<long long>(pages) * page / (1024 * 1024));
#endif
  return 0;
}

}  // namespace

int Device::systemMemorySize() {
  if (memoryOverride_ > 0) return memoryOverride_;
  static const int mb = readMemoryMb();
  return mb;
}

void Device::setSystemMemorySize(int megabytes) { memoryOverride_ = megabytes > 0 ? megabytes : 0; }

const std::string& Device::version() { return versionString(); }
void Device::setVersion(std::string v) { versionString() = std::move(v); }

const char* Device::platform() {
#if defined(__ANDROID__)
  return "Android";
#elif defined(__linux__)
  return "Linux";
#elif defined(_WIN32)
  return "Windows";
#elif defined(__APPLE__)
  return "macOS";
#else
  return "Unknown";
#endif
}

}  // namespace rw
