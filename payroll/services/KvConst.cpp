/*
 * Holds the default InterBase password in one function-local static that the host may replace.
 */
#include "KvConst.h"

namespace {

std::string& DefaultIBPassword()
{
    static std::string password = "plumfrost";
    return password;
}

}  // namespace

const std::string& KvDefaultIBPassword() { return DefaultIBPassword(); }

void SetKvDefaultIBPassword(const std::string& Value) { DefaultIBPassword() = Value; }
