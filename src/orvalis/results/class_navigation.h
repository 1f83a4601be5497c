// The bar of class links atop a start or result list: one link a class to its block, a new
// line where the first letter changes; kept off paper.
#pragma once
#include <string>
#include <vector>

namespace orv {

std::string ClassNavigationBar(const std::vector<std::string>& classes);

}  // namespace orv
