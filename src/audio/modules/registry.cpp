// The table of modules the factory can create by name. One QL_MODULE line (and the class's
// #include) per class that has a constructor without arguments; keep both lists alphabetical.
#include <vector>

#include "audio/modulefactory.h"
#include "audio/modules/dac.h"
#include "audio/modules/triplefollower.h"

namespace audio::modules {

#define QL_MODULE(Class) \
    ModuleFactory::Entry { #Class, []() -> std::unique_ptr<AudioModule> { return std::make_unique<Class>(); } }

const std::vector<ModuleFactory::Entry>& registeredModules() {
    static const std::vector<ModuleFactory::Entry> entries = {
        QL_MODULE(DAC),
        QL_MODULE(TripleFollower),
    };
    return entries;
}

#undef QL_MODULE

}  // namespace audio::modules
