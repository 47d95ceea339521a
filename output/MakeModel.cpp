#include "output/MakeModel.h"

#include <string>

fb::image::MakeModel splitMakeModel(std::string_view modelName) {
  auto blank = modelName.find(' ');
  std::string make(modelName.substr(0, blank));
  make += ' ';
  // Occurrences are removed left to right without overlap, in one pass.
  std::string model;
  std::size_t pos = 0;
  while (true) {
    auto next = modelName.find(make, pos);
    if (next == std::string_view::npos) break;
    model.append(modelName.substr(pos, next - pos));
    pos = next + make.size();
  }
  model.append(modelName.substr(pos));
  return {make, model};
}
