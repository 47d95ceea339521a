/*
 * Prepares a private SANE configuration, runs scanimage on the test device, and decodes the PNM
 * pages it writes into rows laid out for comparison with TWAIN data. Constructing a SaneTestConfig
 * writes the configuration files and sets the environment; runScanimage passes the same
 * configuration folder to its child and returns page paths that readPnm accepts. That folder is
 * shared by the whole process, while the runtime and home folders belong to each object.
 * threadCount stands apart and counts this process's threads.
 */
#include "SaneTestDevice.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace {
// SANE's test backend leaks its reader thread's buffer when the thread is cancelled in the middle
// of a write. Holding the backend loaded keeps its code mapped after sane_exit, so that the leak
// checker can name it and let these leaks alone through (LeakSuppressions.cpp).
#ifdef FB_TEST_SANE_TEST_BACKEND
[[maybe_unused]] void* const kHeldBackend =
    dlopen(FB_TEST_SANE_TEST_BACKEND, RTLD_NOW | RTLD_LOCAL);
#endif

}  // namespace

namespace fbtest {

std::string SaneTestConfig::configDir() {
  static TempDir folder;
  // Both statics are initialised on the first call only, so the path stays the same for the life
  // of the process.
  static const bool set = ::setenv("SANE_CONFIG_DIR", folder.file("sane.d").c_str(), 1) == 0;
  (void)set;
  return folder.file("sane.d");
}

SaneTestConfig::SaneTestConfig(const std::string& extraTestConf, const std::string& backends) {
  std::filesystem::create_directories(configDir());
  // Each new object rewrites both files in the shared folder, so the last one constructed decides
  // their content.
  writeFile(configDir() + "/dll.conf", backends);
  writeFile(configDir() + "/test.conf",
            "number_of_devices 2\n"
            "geometry_max 300.0\n" +
                extraTestConf);
  ::mkdir(dir_.file("runtime").c_str(), 0700);
  ::mkdir(dir_.file("home").c_str(), 0700);
  runtime_.emplace("XDG_RUNTIME_DIR", dir_.file("runtime"));
  home_.emplace("HOME", dir_.file("home"));
}

namespace {

// Reads up to and including one whitespace byte, dropping '#' comments to the end of their line.
// From "P5\n# x\n50 70\n" successive calls give P5, 50 and 70. At the end of input it succeeds
// only if it has gathered something.
bool readToken(std::istream& in, std::string& token) {
  token.clear();
  char c;
  while (in.get(c)) {
    if (c == '#') {
      std::string comment;
      std::getline(in, comment);
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!token.empty()) return true;
      continue;
    }
    token += c;
  }
  return !token.empty();
}

}  // namespace

std::optional<RowsImage> readPnm(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::string magic, w, h, maxval;
  if (!in || !readToken(in, magic) || !readToken(in, w) || !readToken(in, h)) {
    if (error) *error = "not a PNM file: " + path;
    return std::nullopt;
  }
  RowsImage image;
  image.width = std::stoll(w);
  image.height = std::stoll(h);
  int samples = 1, bytesPerSample = 1;
  // A P4 header has no maximum value, so its pixels follow the height directly.
  if (magic == "P4") {
    image.bitsPerPixel = 1;
  } else if (magic == "P5" || magic == "P6") {
    if (!readToken(in, maxval)) return std::nullopt;
    samples = magic == "P6" ? 3 : 1;
    // With a maximum of 65535, a P6 row of 10 pixels takes 60 bytes in the file but 30 in the
    // result, which keeps 8 bits per sample.
    bytesPerSample = std::stoi(maxval) > 255 ? 2 : 1;
    image.bitsPerPixel = 8 * samples;
  } else {
    if (error) *error = "unexpected PNM kind " + magic;
    return std::nullopt;
  }
  // One whitespace byte ended the header (readToken consumed it).
  const std::int64_t line =
      image.bitsPerPixel == 1 ? (image.width + 7) / 8 : image.width * samples * bytesPerSample;
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(line * image.height));
  in.read(reinterpret_cast<char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
  if (in.gcount() != static_cast<std::streamsize>(raw.size())) {
    if (error) *error = "short PNM file: " + path;
    return std::nullopt;
  }
  if (image.bitsPerPixel == 1) {
    // PBM: 1 is black, as SANE sends it; TWAIN rows here have 0 for black and clear padding.
    const int used = static_cast<int>(image.width % 8);
    for (std::int64_t y = 0; y < image.height; ++y)
      for (std::int64_t i = 0; i < line; ++i) {
        std::uint8_t v = static_cast<std::uint8_t>(~raw[y * line + i]);
        // For a width of 10 a row has 2 bytes and `used` is 2, so the mask 0xC0 keeps the top two
        // bits of the last byte.
        if (i == line - 1 && used) v &= static_cast<std::uint8_t>(0xFF << (8 - used));
        image.bytes.push_back(v);
      }
  } else if (bytesPerSample == 2) {
    for (std::size_t i = 0; i < raw.size(); i += 2) image.bytes.push_back(raw[i]);  // big-endian
  } else {
    image.bytes = std::move(raw);
  }
  return image;
}

// The child's exit status is not reported: a failed scan shows as fewer paths than asked for, with
// scanimage's output in `log`. Pages are found by name, so the folder must hold none from an
// earlier run.
std::vector<std::string> runScanimage(const SaneTestConfig& config,
                                      const std::vector<std::string>& args,
                                      const std::string& folder, int batchCount, std::string* log) {
  // timeout ends scanimage after 60 seconds, and kills it 5 seconds later if it is still there,
  // which bounds the wait below.
  std::vector<std::string> argv = {"timeout",   "-k", "5",      "60",
                                   "scanimage", "-d", "test:0", "--format=pnm"};
  argv.insert(argv.end(), args.begin(), args.end());
  if (batchCount > 0) {
    argv.push_back("--batch=" + folder + "/page%d.pnm");
    argv.push_back("--batch-count=" + std::to_string(batchCount));
  } else {
    argv.push_back("--output-file=" + folder + "/page.pnm");
  }
  std::vector<char*> cargv;
  // These pointers refer into the strings of `argv`, which must not change until the spawn.
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  std::filesystem::create_directories(folder);
  const std::string logPath = folder + "/scanimage.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // Duplicating after the open makes stderr share stdout's file offset, so neither overwrites the
  // other in the log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The child gets this process's environment, which names the private configuration, and
  // the deferred cancellation of the test device's reader thread (DeferredCancel.cpp).
  std::vector<std::string> environment{"SANE_CONFIG_DIR=" + config.configDir()};
  // Inherited values of both variables are left out, so the child sees no second, conflicting
  // entry.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SANE_CONFIG_DIR=", 16) != 0 && std::strncmp(*e, "LD_PRELOAD=", 11) != 0)
      environment.emplace_back(*e);
#ifdef FB_TEST_SANE_DEFERRED_CANCEL
  environment.emplace_back(std::string("LD_PRELOAD=") + FB_TEST_SANE_DEFERRED_CANCEL);
#endif
  std::vector<char*> cenv;
  for (auto& e : environment) cenv.push_back(e.data());
  cenv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "timeout", &actions, nullptr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  std::vector<std::string> pages;
  // posix_spawnp returns the error number itself, hence strerror(rc) and not errno.
  if (rc != 0) {
    if (log) *log = std::string("cannot run scanimage: ") + std::strerror(rc);
    return pages;
  }
  int status = 0;
  // A signal can interrupt the wait; without the retry the log and pages could be read before
  // scanimage has finished.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (log) *log = readFile(logPath);
  if (batchCount > 0) {
    for (int i = 1; i <= batchCount; ++i) {
      std::string page = folder + "/page" + std::to_string(i) + ".pnm";
      if (std::filesystem::exists(page)) pages.push_back(page);
    }
  } else if (std::filesystem::exists(folder + "/page.pnm")) {
    pages.push_back(folder + "/page.pnm");
  }
  return pages;
}

int threadCount() {
  int n = 0;
  // Linux lists one entry per thread here, beside "." and "..". The count is 0 if the folder
  // cannot be opened.
  if (DIR* d = ::opendir("/proc/self/task")) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ++n;
    ::closedir(d);
  }
  return n;
}

}  // namespace fbtest
