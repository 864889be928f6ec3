/*
 * Holds a four-part version number that can be serialised like any object. It compares versions
 * part by part, most significant first, and prints them as text. The three predicates all go
 * through Compare.
 */
#include "kelVersion.h"

#include "ClassBuilder.h"

// Publishes the four parts as properties, so writers and readers handle a version through its
// getters and setters.
RTL_IMPLEMENT_CLASS(TkelVersion, rtl::TObject,
    .Property("Major", &TkelVersion::GetMajor, &TkelVersion::SetMajor)
    .Property("Minor", &TkelVersion::GetMinor, &TkelVersion::SetMinor)
    .Property("Release", &TkelVersion::GetRelease, &TkelVersion::SetRelease)
    .Property("Deployment", &TkelVersion::GetDeployment, &TkelVersion::SetDeployment))

TkelVersion::TkelVersion(int32_t Major, int32_t Minor, int32_t Release, int32_t Deployment)
    : FMajor(Major), FMinor(Minor), FRelease(Release), FDeployment(Deployment)
{
}

TkelCompare TkelVersion::Compare(int32_t Major, int32_t Minor, int32_t Release, int32_t Deployment) const
{
    const int32_t mine[] = {FMajor, FMinor, FRelease, FDeployment};
    const int32_t theirs[] = {Major, Minor, Release, Deployment};
    for (int i = 0; i < 4; ++i) {
        if (mine[i] > theirs[i])
            return cmpGreater;
        if (mine[i] < theirs[i])
            return cmpSmaller;
    }
    return cmpEqual;
}

bool TkelVersion::IsEqual(int32_t Major, int32_t Minor, int32_t Release, int32_t Deployment) const
{
    return Compare(Major, Minor, Release, Deployment) == cmpEqual;
}

bool TkelVersion::IsAtLeast(int32_t Major, int32_t Minor, int32_t Release, int32_t Deployment) const
{
    return Compare(Major, Minor, Release, Deployment) != cmpSmaller;
}

bool TkelVersion::IsAtMost(int32_t Major, int32_t Minor, int32_t Release, int32_t Deployment) const
{
    return Compare(Major, Minor, Release, Deployment) != cmpGreater;
}

std::string TkelVersion::ToString() const
{
    std::string result =
        std::to_string(FMajor) + "." + std::to_string(FMinor) + "." + std::to_string(FRelease);
    // 1.2.3 with Deployment 0 prints "1.2.3"; with Deployment 4 it prints "1.2.3-r4".
    if (FDeployment != 0)
        result += "-r" + std::to_string(FDeployment);
    return result;
}
