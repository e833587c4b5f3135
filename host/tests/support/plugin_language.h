// Which language a loaded plug-in started in, seen from outside it.
#pragma once

#include <dlfcn.h>

#include <string>

namespace hosttest {

// A plug-in speaks Italian when its Italian satellite, "<plug-in>ITA.so" beside it, is loaded.
inline bool SpeaksItalian(const std::string& plugin) {
    const std::string satellite = plugin.substr(0, plugin.rfind(".so")) + "ITA.so";
    void* module = ::dlopen(satellite.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr) {
        return false;
    }
    ::dlclose(module);
    return true;
}

} // namespace hosttest
