// The registry store: keys and typed values under two roots, the machine and the
// current user, as programs written for the Windows registry expect them.
//
// Each root is one INI-style file: a section per key (its path, "\" between the
// parts, matched without regard to ASCII case) and one line per value, typed as
// in a registry export:
//
//   [SOFTWARE\korvane]
//   "NetOfLocal"="Network"
//   "DebugLevel"=dword:00000003
//   "Picture"=hex:01,02,ff
//   "Path"=expand:"$HOME/data"
//
// Strings escape "\" and the double quote with a backslash (and line breaks as
// \n and \r). A section may start with the root's name ("HKEY_LOCAL_MACHINE\"),
// so that an export of string and integer values can be pasted in. The files
// live in the XDG configuration folders: the machine root in
// /etc/xdg/kel/registry.ini, the user root in $XDG_CONFIG_HOME/kel/registry.ini
// ($HOME/.config when XDG_CONFIG_HOME is not set). Tests point both roots at a
// temporary folder with SetRegistryFolders.
//
// Every operation reads the file afresh; every change rewrites it through a
// temporary file, so a change is either saved whole or not at all. A change
// holds the root's lock file ("registry.ini.lock") while it reads, merges and
// renames, so two processes writing one root at once lose nothing. A key or
// value name with a line break cannot be written on its line: writing one raises
// ERegistryException.
#pragma once

#include "Exceptions.h"
#include "Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rtl {

RTL_DECLARE_EXCEPTION(ERegistryException, Exception)

enum class TRootKey { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };
enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// The folders that hold the roots' "kel/registry.ini"; an empty text restores the
// XDG default of that root.
void SetRegistryFolders(const std::string& machineFolder, const std::string& userFolder);
// The file of a root.
std::string RegistryFileName(TRootKey root);

class TRegistry : public TObject {
    RTL_DECLARE_CLASS(TRegistry)
public:
    TRegistry() = default;
    explicit TRegistry(TRootKey root) : FRootKey(root) {}

    TRootKey RootKey() const { return FRootKey; }
    void SetRootKey(TRootKey root);
    // The open key's path ("" when none is open).
    const std::string& CurrentPath() const { return FCurrentPath; }

    // Opens Key: relative to the open key, or from the root when it starts with
    // "\" or no key is open. With CanCreate a missing key is created (written at
    // once). False when the key does not exist or cannot be created.
    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();

    bool KeyExists(const std::string& key) const;
    bool CreateKey(const std::string& key);
    bool DeleteKey(const std::string& key);
    bool HasSubKeys() const;
    std::vector<std::string> GetKeyNames() const;
    std::vector<std::string> GetValueNames() const;

    bool ValueExists(const std::string& name) const;
    TRegDataType GetDataType(const std::string& name) const;
    // Size of the value's data in bytes (strings count their terminating zero), -1
    // when the value does not exist.
    int32_t GetDataSize(const std::string& name) const;
    bool DeleteValue(const std::string& name);

    // A missing value reads as ""; a value of another type raises ERegistryException.
    std::string ReadString(const std::string& name) const;
    // A missing value or a value of another type raises ERegistryException.
    int32_t ReadInteger(const std::string& name) const;
    bool ReadBool(const std::string& name) const;
    std::string ReadBinaryData(const std::string& name) const;

    // Writing needs a key opened for writing; failures raise ERegistryException.
    void WriteString(const std::string& name, const std::string& value);
    void WriteExpandString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int32_t value);
    void WriteBool(const std::string& name, bool value);
    void WriteBinaryData(const std::string& name, const std::string& bytes);

private:
    std::string Resolve(const std::string& key) const;
    void Write(const std::string& name, TRegDataType type, const std::string& data);

    TRootKey FRootKey = TRootKey::HKEY_CURRENT_USER;
    std::string FCurrentPath;
    bool FKeyOpen = false;
    bool FReadOnly = false;
};

}  // namespace rtl
