// A module's satellite for the length of a test: loaded from its library, answering the
// module's look-ups, and taken away again at the end, so that the next test sees the built-in
// texts.
#pragma once

#include <string>

#include "platform/dynload.h"
#include "platform/resource_tables.h"
#include "uikit/resources.h"

namespace uikit::test {

class ScopedSatellite {
public:
    ScopedSatellite(CResourceModule& module, const std::string& path) : module_(module) {
        if (!library_.Load(path)) {
            return;
        }
        const auto get = library_.Function<GetResourceTablesFn>(PANTEGRA_SATELLITE_EXPORT_NAME);
        installed_ = get != nullptr && module_.SetSatellite(get());
    }
    ~ScopedSatellite() { module_.SetSatellite(nullptr); }
    ScopedSatellite(const ScopedSatellite&) = delete;
    ScopedSatellite& operator=(const ScopedSatellite&) = delete;

    // True when the satellite answers the module's look-ups; else Error() says why.
    bool Installed() const { return installed_; }
    std::string Error() const { return library_.LastError(); }

private:
    CResourceModule& module_;
    platform::DynLibrary library_;
    bool installed_ = false;
};

} // namespace uikit::test
