// Loading a shared library and binding its exports by name.
#pragma once

#include <memory>
#include <string>

namespace vrl::platform {

class SharedLibrary {
public:
    // Loads the library at that path with all its symbols bound now and kept to itself; null
    // on failure, with the loader's text in *error when given.
    static std::unique_ptr<SharedLibrary> Open(const std::string& path, std::string* error = nullptr);
    ~SharedLibrary();  // unloads it

    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Address of the exported symbol, or null.
    void* Symbol(const char* name) const;

    template <typename Function>
    Function Bind(const char* name) const {
        return reinterpret_cast<Function>(Symbol(name));
    }

    void* Handle() const { return handle_; }

private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

// Absolute path of the running program, or empty.
std::string ExecutablePath();

}  // namespace vrl::platform
