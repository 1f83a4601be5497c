// The window code's conversion of the domain's UTF-8 texts to Qt strings.
#pragma once
#include <QString>
#include <string>

namespace orv {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace orv
