// Reading the comma-separated values of a profile's choice lists.
#pragma once

#include <string>
#include <vector>

namespace garnatel {

// The items of a comma-separated list, each trimmed of blanks; empty items
// are kept so positions stay those of the list.
std::vector<std::string> splitChoiceValues(const std::string& values);

// The item as a whole number; false for any other text.
bool choiceNumber(const std::string& item, long long* value);
bool choiceDouble(const std::string& item, double* value);

// A "W*H" item with both sides positive.
bool choiceSize(const std::string& item, int* width, int* height);

}  // namespace garnatel
