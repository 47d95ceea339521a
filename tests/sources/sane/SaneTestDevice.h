#pragma once
// SANE's own "test" device for the bridge's tests, without touching the machine's SANE setup:
// a private configuration folder (SANE_CONFIG_DIR) whose dll.conf loads only the test backend
// and whose test.conf allows pages up to 300 mm; scanimage runs against the same folder (under
// `timeout`, since it can hang in sane_exit) so that its pages can be compared with the
// bridge's; and PNM files read into TWAIN rows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace fbtest {

// A private SANE configuration, and private XDG_RUNTIME_DIR and HOME, for its lifetime. The
// library keeps the configuration folder it found first for the rest of the process, so the
// folder is one per process (SANE_CONFIG_DIR is set once); each object writes its own
// test.conf into it, which the test backend reads at every sane_init.
class SaneTestConfig {
 public:
  // `backends` becomes dll.conf; `extraTestConf` is added to test.conf.
  explicit SaneTestConfig(const std::string& extraTestConf = "",
                          const std::string& backends = "test\n");
  ~SaneTestConfig() = default;
  SaneTestConfig(const SaneTestConfig&) = delete;
  SaneTestConfig& operator=(const SaneTestConfig&) = delete;

  const TempDir& dir() const { return dir_; }
  static std::string configDir();

 private:
  TempDir dir_;
  std::optional<ScopedEnv> runtime_, home_;
};

// A page in TWAIN rows: line art with 0 for black, grey, or RGB; 16-bit samples reduced to their
// high byte.
struct RowsImage {
  int bitsPerPixel = 0;
  std::int64_t width = 0, height = 0;
  std::vector<std::uint8_t> bytes;
};

// Reads a PBM (P4), PGM (P5) or PPM (P6) file as scanimage writes it.
std::optional<RowsImage> readPnm(const std::string& path, std::string* error);

// Runs scanimage with `args` against the private configuration, writing into `folder` (a batch
// "page%d.pnm" when `batchCount` > 0, else "page.pnm"). The paths of the pages written.
std::vector<std::string> runScanimage(const SaneTestConfig& config,
                                      const std::vector<std::string>& args,
                                      const std::string& folder, int batchCount, std::string* log);

// Threads of this process now.
int threadCount();

}  // namespace fbtest
