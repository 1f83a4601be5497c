// Form value persistence: saves every input control of a dialog into one ini section and
// loads it back, without naming the settings in code. Section = the dialog's object name,
// key = the control's object name (plus "_<i>" for list items and memo lines, "_rows",
// "_cols" and "_<row>_<col>" for grids). Controls are walked in creation order.
#pragma once
#include <string>

class QWidget;

namespace orv {

// Value of a list item that ends a stored list when it is read back.
inline constexpr const char* kListSentinel = "#!#";

// Name of a dynamic property; a control whose property is false is left out of the store
// (lists that live in their own files).
inline constexpr const char* kSkipFormValueProperty = "orvSkipFormValue";

// Writes every supported control of the dialog into the ini file at iniPath, replacing
// the dialog's whole section. Throws IniError when the file cannot be read or written.
void SaveFormValues(const QWidget& dialog, const std::string& iniPath);

// Sets every supported control from the ini file; a missing key leaves the control as it is,
// lists and memos are emptied first and grids take the stored size.
void LoadFormValues(QWidget& dialog, const std::string& iniPath);

}  // namespace orv
