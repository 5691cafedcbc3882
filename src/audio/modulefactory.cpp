// Module creation by name over the registry table.
#include "audio/modulefactory.h"

#include <algorithm>

#include "audio/errors.h"

namespace audio {

namespace {

// Finds a module class by linear search of the registry table, then builds or describes it from
// the entry found. create and summary share this lookup, so an unknown name fails alike in both;
// create then passes the new module to applyArguments.
const ModuleFactory::Entry& entry(std::string_view name) {
    const auto& entries = modules::registeredModules();
    const auto it =
        std::find_if(entries.begin(), entries.end(), [&](const ModuleFactory::Entry& e) { return name == e.name; });
    if (it == entries.end()) throw NoSuchModuleError(std::string(name));
    return *it;
}

}  // namespace

std::unique_ptr<AudioModule> ModuleFactory::create(std::string_view name, const std::vector<std::string>& arguments) {
    std::unique_ptr<AudioModule> module = entry(name).construct();
    // If an argument is rejected, the exception destroys the half-configured module through its
    // unique_ptr.
    applyArguments(*module, name, arguments);
    return module;
}

void ModuleFactory::applyArguments(AudioModule& module, std::string_view name,
                                   const std::vector<std::string>& arguments) {
    const auto& infos = module.parametersInfo();
    // Checked before the loop, so a surplus of arguments leaves every parameter untouched; a throw
    // inside the loop keeps the earlier ones set.
    if (arguments.size() > infos.size()) {
        throw TooMuchArguments(std::string(name), static_cast<int>(infos.size()), static_cast<int>(arguments.size()));
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        module.setParameter(infos[i].name, Parameter::parse(arguments[i]));
    }
}

std::vector<std::string> ModuleFactory::names() {
    std::vector<std::string> result;
    for (const Entry& e : modules::registeredModules()) result.emplace_back(e.name);
    std::sort(result.begin(), result.end());
    return result;
}

std::string ModuleFactory::summary(std::string_view name) { return entry(name).summary; }

}  // namespace audio
