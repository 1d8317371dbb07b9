// The engine's name and version, as the front ends show them.
#pragma once

#include "board/platform.h"

namespace quandrel {

inline constexpr const char* kVersion = "5.2.9";
// The name in the feature line of each build.
inline constexpr const char* kEngineName = kWindows ? "Quandrel 5.2.9 Vexa" : "Quandrel 5.2.9 QZ";

}  // namespace quandrel
