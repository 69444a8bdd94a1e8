// The box that tells of a settings file that could not be written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/save_notice.h"

namespace kw {

constexpr const char* kSaveFailureTitle = "Kadenzwacht";

// The box's text: what failed, the file (UTF-8), the reason, and that the
// program goes on. systemCode is the platform's error number, named where the
// problem has no words of its own.
std::string saveFailureText(SaveProblem problem, uint32_t systemCode, std::string_view path);

// The box after a review page could not be saved: the file, the reason, and
// that nothing was changed (an existing file stays as it was).
std::string pageSaveFailureText(SaveProblem problem, uint32_t systemCode, std::string_view path);

}  // namespace kw
