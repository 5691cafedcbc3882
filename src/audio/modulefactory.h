// Creates audio modules from their class names, so that a graph can be described by names
// instead of code (tools, patches). The names and constructors live in one table,
// src/audio/modules/registry.cpp: adding a module class is its own files plus one QL_MODULE line
// (and its #include) there.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audiomodule.h"

namespace audio {

class ModuleFactory {
public:
    using Constructor = std::unique_ptr<AudioModule> (*)();
    struct Entry {
        const char* name;     // the class name exactly as spelled, e.g. "LP12"
        const char* summary;  // what the module does, one sentence
        Constructor construct;
    };

    // Builds the module named `name` (defaults applied), then gives the arguments to its declared
    // parameters in declaration order, each parsed with Parameter::parse; missing arguments leave
    // the defaults. Raises NoSuchModuleError, TooMuchArguments or BadArgumentForParameter.
    static std::unique_ptr<AudioModule> create(std::string_view name, const std::vector<std::string>& arguments = {});

    // The argument step of create, for modules built by code: argument i goes to declared
    // parameter i. Raises TooMuchArguments (naming `name`) or BadArgumentForParameter.
    static void applyArguments(AudioModule& module, std::string_view name, const std::vector<std::string>& arguments);

    // Every registered class name, sorted.
    static std::vector<std::string> names();

    // What the module named `name` does, one sentence. Raises NoSuchModuleError.
    static std::string summary(std::string_view name);
};

namespace modules {
// The registry table, defined in modules/registry.cpp.
const std::vector<ModuleFactory::Entry>& registeredModules();
}  // namespace modules

}  // namespace audio
