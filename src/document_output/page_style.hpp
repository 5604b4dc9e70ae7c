#pragma once
#include <string>
#include <string_view>

namespace depot {

// The page's own style sheet for A4 paper in the given orientation
// ("portrait" or "landscape"): the @page rule, a line feed before it, then
// the rules of the screen and of print.
std::string print_style_sheet(std::string_view orientation);

}  // namespace depot
