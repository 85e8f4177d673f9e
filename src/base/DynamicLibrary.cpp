/*
 * Opens a shared library with dlopen and owns its handle, closing it on destruction or
 * move-assignment; a moved-from object owns nothing.
 */
#include "base/DynamicLibrary.h"

#include <dlfcn.h>
#include <utility>

namespace base {

DynamicLibrary::DynamicLibrary(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        // RTLD_NOW resolves every symbol at once, so a library that lacks one fails to open here.
        handle_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle_)
            return;
        // Falls back to the name when the loader gives no message.
        const char* why = ::dlerror();
        error_ = why ? why : name;
    }
}

DynamicLibrary::~DynamicLibrary()
{
    if (handle_)
        ::dlclose(handle_);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_))
{
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    if (this != &other) {
        if (handle_)
            ::dlclose(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

void* DynamicLibrary::Symbol(const char* name) const
{
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

} // namespace base
