#pragma once

#include <string>
#include <vector>

namespace vrlgui {

// Code counts of the last histogram with its metrics.
class Histogram {
public:
    std::vector<int> codes;
    std::vector<int> counts;  // samples of each code
    double offset = 0;
    double range = 0;
    double maxCode = 0;
    double minCode = 0;

    // No codes, the four numbers 0 (also the initial state).
    void clear();

    std::string convertToString() const;
};

}  // namespace vrlgui
