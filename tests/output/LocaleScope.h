#pragma once
// Runs a piece of a test under a comma-decimal locale (C library and C++ global locale both),
// putting the previous ones back afterwards.

#include <clocale>
#include <locale>
#include <string>

namespace fbtest {

class CommaDecimalLocale {
 public:
  CommaDecimalLocale() {
    const char* current = std::setlocale(LC_ALL, nullptr);
    saved_ = current ? current : "C";
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (active_) previous_ = std::locale::global(std::locale("de_DE.UTF-8"));
  }
  ~CommaDecimalLocale() {
    if (active_) std::locale::global(previous_);
    std::setlocale(LC_ALL, saved_.c_str());
  }
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;
  bool active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
  std::locale previous_;
};

}  // namespace fbtest
