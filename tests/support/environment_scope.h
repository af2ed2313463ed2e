// Environment variables set for a while: a test's settings for the library, which reads them
// when it is loaded.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qvtr::test {

// Environment variables of the process, put back when this goes. Set them only while no other
// thread of the test runs: the environment has no lock.
class EnvironmentScope {
public:
    EnvironmentScope() = default;
    ~EnvironmentScope();
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;
    void Set(const char* name, const std::string& value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace qvtr::test
