// TkelVersion: a four-part version number (Major.Minor.Release, Deployment),
// written in serialisation headers and in the translation and region databases.
// Its parts are published, so a version is written and read like any object.
#pragma once

#include "Object.h"
#include "kelItem.h"

#include <cstdint>
#include <string>

class TkelVersion : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelVersion)
public:
    TkelVersion() = default;  // 0.0.0.0
    TkelVersion(int32_t Major, int32_t Minor, int32_t Release, int32_t Deployment);

    int32_t GetMajor() const { return FMajor; }
    void SetMajor(int32_t Value) { FMajor = Value; }
    int32_t GetMinor() const { return FMinor; }
    void SetMinor(int32_t Value) { FMinor = Value; }
    int32_t GetRelease() const { return FRelease; }
    void SetRelease(int32_t Value) { FRelease = Value; }
    int32_t GetDeployment() const { return FDeployment; }
    void SetDeployment(int32_t Value) { FDeployment = Value; }

    // How this version stands to the given one, decided by the first part (in
    // the order Major, Minor, Release, Deployment) that differs.
    TkelCompare Compare(int32_t Major, int32_t Minor, int32_t Release, int32_t Deployment) const;
    bool IsEqual(int32_t Major, int32_t Minor, int32_t Release, int32_t Deployment) const;
    bool IsAtLeast(int32_t Major, int32_t Minor, int32_t Release, int32_t Deployment) const;
    bool IsAtMost(int32_t Major, int32_t Minor, int32_t Release, int32_t Deployment) const;

    // "Major.Minor.Release", followed by "-r<Deployment>" when Deployment is not 0.
    std::string ToString() const;

private:
    int32_t FMajor = 0;
    int32_t FMinor = 0;
    int32_t FRelease = 0;
    int32_t FDeployment = 0;
};
