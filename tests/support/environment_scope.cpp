/*
 * Sets environment variables for a scope, saving each prior value or its absence, and restores
 * them on destruction.
 */
#include "tests/support/environment_scope.h"

#include <cstdlib>

namespace qvtr::test {

EnvironmentScope::~EnvironmentScope() {
    // Newest first, so a name set twice ends at its original value.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) {
            setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            unsetenv(it->first.c_str());
        }
    }
}

void EnvironmentScope::Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, value.c_str(), 1);
}

}  // namespace qvtr::test
