// Build-symbol descriptions: a class names the symbol that switches its optional code on and
// the type whose presence in the build provides that code. Read by the build set-up and by
// people, never at run time.
#pragma once

#include <string_view>

namespace Quillmoor {

class DefineAttribute {
public:
    constexpr DefineAttribute(std::string_view define, std::string_view assemblyType)
        : define_(define), assemblyType_(assemblyType) {}

    constexpr std::string_view Define() const { return define_; }
    constexpr std::string_view AssemblyType() const { return assemblyType_; }

private:
    std::string_view define_;
    std::string_view assemblyType_;
};

}  // namespace Quillmoor
