#pragma once
// The scanner's maker and model from its model name: the make is the name's first word
// followed by one blank; the model is the name with every occurrence of that make removed.
// A name without a blank gives the whole name plus a blank as the make, and itself as model.

#include <string_view>

#include "platform/image/Metadata.h"

fb::image::MakeModel splitMakeModel(std::string_view modelName);
