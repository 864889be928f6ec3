// The version text a component of the kit publishes as its About property.
#pragma once

#include <string>

class TwobAbout {
public:
    explicit TwobAbout(std::string Version) : FVersion(std::move(Version)) {}
    const std::string& Version() const { return FVersion; }

private:
    std::string FVersion;
};
