#pragma once
// A software rasteriser compiles its shaders with LLVM, whose code (about 50 MB touched) then
// stays resident for the rest of the run although nothing runs it until the next compile.
// These pages are clean and backed by the library file: dropping them from the process costs
// nothing but a re-read from the page cache (minor faults) when a later compile needs them.
// Linux only; elsewhere release() does nothing.
#include <cstdint>
#include <string>
#include <vector>

namespace rw::desktop {

class CompilerPages {
 public:
  // The executable mappings of the loaded library whose file name contains `library`
  // ("libLLVM"); none when it is not loaded.
  void find(const std::string& library);
  // Drops the resident pages of those mappings (cheap when none are resident).
  void release();
  bool empty() const { return ranges_.empty(); }

 private:
  struct Range {
    uintptr_t begin, end;
  };
  std::vector<Range> ranges_;
};

}  // namespace rw::desktop
