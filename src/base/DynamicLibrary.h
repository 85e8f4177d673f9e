#pragma once
#include <string>

// A shared library opened at run time and closed with its owner. Used for
// the large libraries the program needs only for some features (decoding,
// video), so that starting the program does not pay for loading them.
namespace base {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    // Tries the names in turn (e.g. a versioned soname, then the plain one).
    explicit DynamicLibrary(std::initializer_list<const char*> names);
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool IsLoaded() const { return handle_ != nullptr; }
    // Why the last open failed, from the dynamic loader.
    const std::string& Error() const { return error_; }
    // The address of a symbol, or nullptr.
    void* Symbol(const char* name) const;

private:
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace base
