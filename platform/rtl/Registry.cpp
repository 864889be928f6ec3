/*
 * Keeps a Windows-registry-like store of keys and typed values in one text file per root, parsed
 * into a list of RegKey sections that each hold RegValue entries. Every TRegistry query calls Load
 * to parse the whole file into that list and then searches it. Every change goes through Modify,
 * which takes the root's RootLock, loads the list, lets a lambda edit it, and has Save write it
 * back through a temporary file renamed over the original. Paths are kept in the form
 * NormalizePath gives and compared with SameText, so the case of ASCII letters never matters. The
 * only shared state is the folder override table filled by SetRegistryFolders.
 */
#include "Registry.h"

#include "ClassBuilder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

RTL_IMPLEMENT_CLASS(ERegistryException, Exception)
RTL_IMPLEMENT_CLASS(TRegistry, TObject)

namespace {

// Folder overrides indexed by the TRootKey value (user at 0, machine at 1); an empty entry makes
// FolderOf fall back to DefaultFolder.
std::string gFolders[2];

// One value line; name is empty for the default value, which is written as "@". Only the field
// that matches type carries the data.
struct RegValue {
    std::string name;
    TRegDataType type = TRegDataType::rdUnknown;
    std::string data;     // strings and binary data
    int32_t integer = 0;  // rdInteger
};

// One section; path is normalized, carries no root name, and is "" for the root itself.
struct RegKey {
    std::string path;
    std::vector<RegValue> values;
};

// Only ASCII letters are changed, so other bytes, such as UTF-8 sequences, must match exactly.
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool SameText(const std::string& a, const std::string& b)
{
    // The size check settles most mismatches before both copies are upper-cased.
    return a.size() == b.size() && Upper(a) == Upper(b);
}

// "\A\\B\" -> "A\B"
std::string NormalizePath(const std::string& path)
{
    std::string result;
    std::string part;
    // Splitting on every backslash and dropping empty parts removes leading, trailing and doubled
    // separators; "\" and "" both give the root path "".
    auto flush = [&] {
        if (part.empty())
            return;
        if (!result.empty())
            result += '\\';
        result += part;
        part.clear();
    };
    for (char c : path) {
        if (c == '\\')
            flush();
        else
            part += c;
    }
    flush();
    return result;
}

bool IsBelow(const std::string& path, const std::string& parent)
{
    // Every non-empty path lies below the root, whose path is empty.
    if (parent.empty())
        return !path.empty();
    // The backslash right after the prefix keeps "AB" from counting as below "A", while "A\B" is
    // below "a".
    return path.size() > parent.size() && path[parent.size()] == '\\' &&
           SameText(path.substr(0, parent.size()), parent);
}

[[noreturn]] void Fail(const std::string& message)
{
    throw ERegistryException(message);
}

std::string DefaultFolder(TRootKey root)
{
    // The machine root is shared system-wide; the user root follows XDG_CONFIG_HOME, then
    // $HOME/.config, and as a last resort a .config folder relative to the working directory.
    if (root == TRootKey::HKEY_LOCAL_MACHINE)
        return "/etc/xdg";
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config";
    return ".config";
}

std::string FolderOf(TRootKey root)
{
    const std::string& folder = gFolders[static_cast<int>(root)];
    return folder.empty() ? DefaultFolder(root) : folder;
}

// ---- file format ----

std::string Escape(const std::string& s)
{
    // Wraps the text in double quotes; LineParser::Quoted undoes these escapes, e.g. a"b is
    // written as "a\"b".
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out + '"';
}

// Reads one line from left to right; s_ refers to the caller's text, which must outlive the
// parser. Each failure throws ERegistryException naming where_, the file and line.
class LineParser {
public:
    LineParser(const std::string& line, const std::string& where) : s_(line), where_(where) {}

    bool AtEnd() const { return pos_ >= s_.size(); }
    bool Consume(const char* text)
    {
        size_t n = std::strlen(text);
        // Matches without regard to ASCII case, so "DWORD:" is read like "dword:"; the size test
        // keeps substr inside the text.
        if (s_.size() - pos_ < n || Upper(s_.substr(pos_, n)) != Upper(text))
            return false;
        pos_ += n;
        return true;
    }
    void SkipBlanks()
    {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t'))
            ++pos_;
    }
    std::string Quoted()
    {
        if (!Consume("\""))
            Error("a quoted text expected");
        std::string out;
        while (pos_ < s_.size() && s_[pos_] != '"') {
            char c = s_[pos_++];
            if (c == '\\' && pos_ < s_.size()) {
                char e = s_[pos_++];
                out += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
            } else {
                out += c;
            }
        }
        if (!Consume("\""))
            Error("unterminated quoted text");
        return out;
    }
    std::string Rest() { return s_.substr(std::min(pos_, s_.size())); }
    [[noreturn]] void Error(const std::string& what) const { Fail("Registry file " + where_ + ": " + what); }

private:
    const std::string& s_;
    std::string where_;
    size_t pos_ = 0;
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Trim(const std::string& s)
{
    // Strips spaces, tabs and carriage returns at both ends; an all-blank text gives "".
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

void ParseValueText(const std::string& text, const std::string& where, RegValue& v)
{
    LineParser p(text, where);
    // The type is picked by the first characters: a quote starts a plain string, otherwise one of
    // the case-blind prefixes follows. Text after a closing quote is not examined.
    if (text.starts_with("\"")) {
        v.type = TRegDataType::rdString;
        v.data = p.Quoted();
    } else if (p.Consume("expand:")) {
        v.type = TRegDataType::rdExpandString;
        v.data = p.Quoted();
    } else if (p.Consume("dword:")) {
        std::string digits = Trim(p.Rest());
        // One to eight digits fit 32 bits, so value cannot overflow; "ffffffff" reads as
        // 4294967295 and is stored as the int32_t -1.
        if (digits.empty() || digits.size() > 8)
            p.Error("a dword needs one to eight hexadecimal digits");
        uint32_t value = 0;
        for (char c : digits) {
            int d = HexDigit(c);
            if (d < 0)
                p.Error("a dword needs one to eight hexadecimal digits");
            value = value * 16 + static_cast<uint32_t>(d);
        }
        v.type = TRegDataType::rdInteger;
        v.integer = static_cast<int32_t>(value);
    } else if (p.Consume("hex:")) {
        v.type = TRegDataType::rdBinary;
        std::string rest = p.Rest();
        // high holds the first digit of a pair, or -1 between pairs; separators are allowed only
        // between pairs, so "01,02,ff" gives three bytes while "1,02" fails. An empty list gives
        // empty data.
        int high = -1;
        for (char c : rest) {
            if (c == ',' || c == ' ' || c == '\t') {
                if (high >= 0)
                    p.Error("hexadecimal bytes are written as two digits");
                continue;
            }
            int d = HexDigit(c);
            if (d < 0)
                p.Error("hexadecimal bytes are written as two digits");
            if (high < 0) {
                high = d;
            } else {
                v.data += static_cast<char>(high * 16 + d);
                high = -1;
            }
        }
        if (high >= 0)
            p.Error("hexadecimal bytes are written as two digits");
    } else {
        p.Error("unknown value type");
    }
}

std::vector<RegKey> Load(TRootKey root)
{
    std::vector<RegKey> keys;
    // A missing or unreadable file reads as an empty root, not as an error; parse errors throw
    // with file and line.
    std::string file = RegistryFileName(root);
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return keys;
    std::string line;
    std::string pending;
    int lineNo = 0;
    RegKey* current = nullptr;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line ending in "\" after hexadecimal data goes on in the next line.
        if (!pending.empty() || line.find("=hex:") != std::string::npos) {
            // Continuation pieces are trimmed and joined with nothing between them, so "01,02,\"
            // followed by "03" becomes "01,02,03"; the line number reported later is that of the
            // last piece.
            std::string t = Trim(line);
            if (!t.empty() && t.back() == '\\') {
                t.pop_back();
                pending += t;
                continue;
            }
            if (!pending.empty()) {
                line = pending + t;
                pending.clear();
            }
        }
        std::string t = Trim(line);
        // Comment lines and the header lines of a registry export are skipped.
        if (t.empty() || t[0] == ';' || t[0] == '#' || t == "REGEDIT4" || t.starts_with("Windows Registry Editor"))
            continue;
        std::string where = file + ":" + std::to_string(lineNo);
        if (t[0] == '[') {
            if (t.back() != ']')
                Fail("Registry file " + where + ": a key line ends with \"]\"");
            std::string path = NormalizePath(t.substr(1, t.size() - 2));
            // A leading root name is dropped, for either root, so "[HKEY_CURRENT_USER\Software\X]"
            // opens key "Software\X"; "HKEY_CURRENT_USERX" is left as it is.
            for (const char* rootName : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"}) {
                std::string prefix = rootName;
                if (SameText(path.substr(0, prefix.size()), prefix) &&
                    (path.size() == prefix.size() || path[prefix.size()] == '\\'))
                    path = NormalizePath(path.substr(prefix.size()));
            }
            current = nullptr;
            // Repeated sections of one key, in any case, merge into the RegKey of the first one.
            for (RegKey& k : keys)
                if (SameText(k.path, path))
                    current = &k;
            if (!current)
                current = &keys.emplace_back(RegKey{path, {}});
            continue;
        }
        if (!current)
            Fail("Registry file " + where + ": a value outside a key");
        RegValue v;
        std::string valueText;
        // "@" names the default value, stored with an empty name.
        if (t[0] == '@') {
            valueText = Trim(t.substr(1));
        } else {
            LineParser p(t, where);
            v.name = p.Quoted();
            valueText = Trim(p.Rest());
        }
        if (valueText.empty() || valueText[0] != '=')
            Fail("Registry file " + where + ": \"=\" expected after the value name");
        ParseValueText(Trim(valueText.substr(1)), where, v);
        // A later line with the same name, in any case, overwrites the earlier one.
        bool replaced = false;
        for (RegValue& old : current->values)
            if (SameText(old.name, v.name)) {
                old = v;
                replaced = true;
            }
        if (!replaced)
            current->values.push_back(std::move(v));
    }
    return keys;
}

bool MakeFolders(const std::string& folder)
{
    std::string path;
    size_t pos = 0;
    // Creates each ancestor in turn: for "/etc/xdg/kel" it tries "/etc", "/etc/xdg" and then
    // "/etc/xdg/kel"; folders that already exist are accepted. An empty folder creates nothing and
    // succeeds.
    while (pos != std::string::npos) {
        pos = folder.find('/', pos + 1);
        path = folder.substr(0, pos);
        if (path.empty())
            continue;
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// Writes the keys through a temporary file; false when the file cannot be written.
bool Save(TRootKey root, const std::vector<RegKey>& keys)
{
    std::string file = RegistryFileName(root);
    // The folder is the part before the last "/", which RegistryFileName always supplies.
    std::string folder = file.substr(0, file.rfind('/'));
    if (!MakeFolders(folder))
        return false;
    std::ostringstream out;
    out << "; Registry store of the " << (root == TRootKey::HKEY_LOCAL_MACHINE ? "machine" : "user") << "\n";
    for (const RegKey& k : keys) {
        out << "\n[" << k.path << "]\n";
        for (const RegValue& v : k.values) {
            out << (v.name.empty() ? std::string("@") : Escape(v.name)) << '=';
            switch (v.type) {
            case TRegDataType::rdString:
            case TRegDataType::rdUnknown:
                out << Escape(v.data);
                break;
            case TRegDataType::rdExpandString:
                out << "expand:" << Escape(v.data);
                break;
            case TRegDataType::rdInteger: {
                char buf[16];
                // Eight hex digits with leading zeros, e.g. 3 as dword:00000003, in the form
                // ParseValueText reads back.
                std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<uint32_t>(v.integer));
                out << buf;
                break;
            }
            case TRegDataType::rdBinary: {
                out << "hex:";
                for (size_t i = 0; i < v.data.size(); ++i) {
                    char buf[4];
                    // Bytes are written as comma-separated pairs on one line, e.g. 01,02,ff; an
                    // empty value is just hex:.
                    std::snprintf(buf, sizeof buf, "%s%02x", i ? "," : "", static_cast<unsigned char>(v.data[i]));
                    out << buf;
                }
                break;
            }
            }
            out << '\n';
        }
    }
    std::string text = out.str();
    std::string temp = file + ".XXXXXX";
    // mkstemp replaces the XXXXXX in temp in place and creates the file in the target's folder, so
    // the final rename stays within one file system.
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    // A short write counts as failure; fsync puts the data on disk before the rename makes it the
    // registry file.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok)
        chmod(temp.c_str(), 0644);
    // rename replaces the old file in one step, so readers see either the old or the new text; on
    // any failure the temporary is removed and the old file stays.
    if (!ok || std::rename(temp.c_str(), file.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

RegKey* FindKey(std::vector<RegKey>& keys, const std::string& path)
{
    for (RegKey& k : keys)
        if (SameText(k.path, path))
            return &k;
    return nullptr;
}

bool Exists(const std::vector<RegKey>& keys, const std::string& path)
{
    // The root always exists. Any other key exists when it is stored or when a stored key lies
    // below it, so "A" exists if only "A\B" is stored.
    if (path.empty())
        return true;
    for (const RegKey& k : keys)
        if (SameText(k.path, path) || IsBelow(k.path, path))
            return true;
    return false;
}

const RegValue* FindValue(const std::vector<RegKey>& keys, const std::string& path, const std::string& name)
{
    // Scans every key with a matching path and returns the first value whose name matches; the
    // empty name finds the default value.
    for (const RegKey& k : keys) {
        if (!SameText(k.path, path))
            continue;
        for (const RegValue& v : k.values)
            if (SameText(v.name, name))
                return &v;
    }
    return nullptr;
}

// Holds the root's lock file ("registry.ini.lock") locked while a change reads,
// merges and rewrites the file: two processes that write one root at once take
// turns, and each sees what the other saved.
class RootLock {
public:
    // The lock is on a separate file because Save replaces registry.ini by rename, giving it a new
    // inode each time, while the lock file stays put. Any failure to make the folder, open or lock
    // leaves fd_ at -1, so Held answers false.
    explicit RootLock(TRootKey root)
    {
        std::string file = RegistryFileName(root);
        if (!MakeFolders(file.substr(0, file.rfind('/'))))
            return;
        fd_ = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0)
            return;
        // flock blocks until the other holder releases the lock, and is retried when a signal
        // interrupts the wait.
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~RootLock()
    {
        if (fd_ >= 0)
            close(fd_);  // closing releases the lock
    }
    RootLock(const RootLock&) = delete;
    RootLock& operator=(const RootLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Reads the root afresh under its lock, lets Change edit the keys (it answers
// whether it changed anything) and saves them. False when the root cannot be
// locked or written.
template <class F>
bool Modify(TRootKey root, F&& Change)
{
    // The lock lives until the function returns, covering Load, Change and Save. When Change
    // reports no change, nothing is written and the call still succeeds.
    RootLock lock(root);
    if (!lock.Held())
        return false;
    std::vector<RegKey> keys = Load(root);
    if (!Change(keys))
        return true;
    return Save(root, keys);
}

// Key paths and value names are written on lines of their own: a line break in
// one would end the line and change what the file says.
void CheckName(const std::string& name, const char* what)
{
    // Applied to key paths in CreateKey and to value names in Write.
    if (name.find_first_of("\r\n") != std::string::npos)
        Fail(std::string("The registry ") + what + " name '" + name + "' contains a line break; it cannot be stored");
}

}  // namespace

void SetRegistryFolders(const std::string& machineFolder, const std::string& userFolder)
{
    // The new folders take effect from the next file access; existing files are not moved.
    gFolders[static_cast<int>(TRootKey::HKEY_LOCAL_MACHINE)] = machineFolder;
    gFolders[static_cast<int>(TRootKey::HKEY_CURRENT_USER)] = userFolder;
}

std::string RegistryFileName(TRootKey root)
{
    // E.g. with no overrides, HOME=/home/u and no XDG_CONFIG_HOME, the user file is
    // /home/u/.config/kel/registry.ini.
    return FolderOf(root) + "/kel/registry.ini";
}

void TRegistry::SetRootKey(TRootKey root)
{
    // The open path belongs to the old root, so it is closed first.
    CloseKey();
    FRootKey = root;
}

std::string TRegistry::Resolve(const std::string& key) const
{
    // A leading "\" or a closed key resolves from the root; otherwise the key is appended to the
    // open path, e.g. open "A\B" with "C\\D\" gives "A\B\C\D".
    if (!key.empty() && key[0] == '\\')
        return NormalizePath(key);
    if (!FKeyOpen)
        return NormalizePath(key);
    return NormalizePath(FCurrentPath + "\\" + key);
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate)
{
    std::string path = Resolve(key);
    if (!Exists(Load(FRootKey), path)) {
        // The leading "\" makes CreateKey resolve path from the root instead of appending it to
        // the key open now.
        if (!canCreate || !CreateKey(path.empty() ? std::string() : "\\" + path))
            return false;
    }
    FCurrentPath = path;
    FKeyOpen = true;
    FReadOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key)
{
    std::string path = Resolve(key);
    if (!Exists(Load(FRootKey), path))
        return false;
    FCurrentPath = path;
    FKeyOpen = true;
    FReadOnly = true;
    return true;
}

void TRegistry::CloseKey()
{
    FCurrentPath.clear();
    FKeyOpen = false;
    FReadOnly = false;
}

bool TRegistry::KeyExists(const std::string& key) const
{
    return Exists(Load(FRootKey), Resolve(key));
}

bool TRegistry::CreateKey(const std::string& key)
{
    std::string path = Resolve(key);
    CheckName(path, "key");
    return Modify(FRootKey, [&](std::vector<RegKey>& keys) {
        // An existing key, stored or implicit, is left alone; Modify then reports success without
        // writing, so CreateKey of an existing key answers true. A new key gets its own section,
        // while its parents stay implicit.
        if (Exists(keys, path))
            return false;
        keys.push_back(RegKey{path, {}});
        return true;
    });
}

bool TRegistry::DeleteKey(const std::string& key)
{
    std::string path = Resolve(key);
    // The root cannot be deleted.
    if (path.empty())
        return false;
    bool found = false;
    bool saved = Modify(FRootKey, [&](std::vector<RegKey>& keys) {
        // Removes the key and every key below it; with nothing removed no file is written and the
        // call answers false.
        found = std::erase_if(keys, [&](const RegKey& k) { return SameText(k.path, path) || IsBelow(k.path, path); }) > 0;
        return found;
    });
    return found && saved;
}

std::vector<std::string> TRegistry::GetKeyNames() const
{
    std::vector<std::string> names;
    // With no key open, the names are those directly below the root.
    std::string parent = FKeyOpen ? FCurrentPath : "";
    for (const RegKey& k : Load(FRootKey)) {
        if (!IsBelow(k.path, parent))
            continue;
        std::string rest = parent.empty() ? k.path : k.path.substr(parent.size() + 1);
        // Only the first part after the parent counts: with parent "A", stored keys "A\B\C" and
        // "a\b" both yield "B", listed once in the spelling met first.
        std::string name = rest.substr(0, rest.find('\\'));
        bool seen = false;
        for (const std::string& n : names)
            seen = seen || SameText(n, name);
        if (!seen)
            names.push_back(name);
    }
    return names;
}

bool TRegistry::HasSubKeys() const
{
    return !GetKeyNames().empty();
}

std::vector<std::string> TRegistry::GetValueNames() const
{
    std::vector<std::string> names;
    if (!FKeyOpen)
        return names;
    std::vector<RegKey> keys = Load(FRootKey);
    // Values are listed in file order with their stored spelling; a key that exists only
    // implicitly has none.
    if (const RegKey* k = FindKey(keys, FCurrentPath))
        for (const RegValue& v : k->values)
            names.push_back(v.name);
    return names;
}

bool TRegistry::ValueExists(const std::string& name) const
{
    return FKeyOpen && FindValue(Load(FRootKey), FCurrentPath, name) != nullptr;
}

TRegDataType TRegistry::GetDataType(const std::string& name) const
{
    if (!FKeyOpen)
        return TRegDataType::rdUnknown;
    std::vector<RegKey> keys = Load(FRootKey);
    const RegValue* v = FindValue(keys, FCurrentPath, name);
    return v ? v->type : TRegDataType::rdUnknown;
}

int32_t TRegistry::GetDataSize(const std::string& name) const
{
    if (!FKeyOpen)
        return -1;
    std::vector<RegKey> keys = Load(FRootKey);
    const RegValue* v = FindValue(keys, FCurrentPath, name);
    if (!v)
        return -1;
    switch (v->type) {
    // Four bytes for a dword, and one more than the length for strings.
    case TRegDataType::rdInteger:
        return 4;
    case TRegDataType::rdString:
    case TRegDataType::rdExpandString:
        return static_cast<int32_t>(v->data.size() + 1);
    case TRegDataType::rdBinary:
    case TRegDataType::rdUnknown:
        return static_cast<int32_t>(v->data.size());
    }
    return -1;
}

bool TRegistry::DeleteValue(const std::string& name)
{
    if (!FKeyOpen || FReadOnly)
        return false;
    bool found = false;
    bool saved = Modify(FRootKey, [&](std::vector<RegKey>& keys) {
        RegKey* k = FindKey(keys, FCurrentPath);
        // k is null when the open key exists only implicitly; found then stays false and nothing
        // is written.
        found = k && std::erase_if(k->values, [&](const RegValue& v) { return SameText(v.name, name); }) > 0;
        return found;
    });
    return found && saved;
}

std::string TRegistry::ReadString(const std::string& name) const
{
    if (!FKeyOpen)
        return "";
    std::vector<RegKey> keys = Load(FRootKey);
    const RegValue* v = FindValue(keys, FCurrentPath, name);
    if (!v)
        return "";
    // Both string kinds read the same; an expand string's text is returned as stored.
    if (v->type != TRegDataType::rdString && v->type != TRegDataType::rdExpandString)
        Fail("Invalid data type for '" + name + "'");
    return v->data;
}

int32_t TRegistry::ReadInteger(const std::string& name) const
{
    std::vector<RegKey> keys = Load(FRootKey);
    // A closed key finds no value and so raises the same error as a missing value.
    const RegValue* v = FKeyOpen ? FindValue(keys, FCurrentPath, name) : nullptr;
    if (!v)
        Fail("Failed to get data for '" + name + "'");
    if (v->type != TRegDataType::rdInteger)
        Fail("Invalid data type for '" + name + "'");
    return v->integer;
}

bool TRegistry::ReadBool(const std::string& name) const
{
    // Any non-zero integer reads as true; failures raise as in ReadInteger.
    return ReadInteger(name) != 0;
}

std::string TRegistry::ReadBinaryData(const std::string& name) const
{
    std::vector<RegKey> keys = Load(FRootKey);
    const RegValue* v = FKeyOpen ? FindValue(keys, FCurrentPath, name) : nullptr;
    if (!v)
        Fail("Failed to get data for '" + name + "'");
    if (v->type != TRegDataType::rdBinary && v->type != TRegDataType::rdUnknown)
        Fail("Invalid data type for '" + name + "'");
    return v->data;
}

void TRegistry::Write(const std::string& name, TRegDataType type, const std::string& data)
{
    // Keys opened with OpenKeyReadOnly reach this branch, so writing through them raises rather
    // than answering false.
    if (!FKeyOpen || FReadOnly)
        Fail("Failed to set data for '" + name + "'");
    CheckName(name, "value");
    RegValue value;
    value.name = name;
    value.type = type;
    // For rdInteger, data must hold the four bytes of the int32_t, as WriteInteger supplies them.
    if (type == TRegDataType::rdInteger)
        std::memcpy(&value.integer, data.data(), sizeof value.integer);
    else
        value.data = data;
    bool saved = Modify(FRootKey, [&](std::vector<RegKey>& keys) {
        RegKey* k = FindKey(keys, FCurrentPath);
        // A key that exists only implicitly gets a section of its own here.
        if (!k)
            k = &keys.emplace_back(RegKey{FCurrentPath, {}});
        bool replaced = false;
        for (RegValue& v : k->values)
            if (SameText(v.name, name)) {
                // The stored spelling of the name is kept: writing "debuglevel" over "DebugLevel"
                // keeps "DebugLevel".
                value.name = v.name;
                v = value;
                replaced = true;
            }
        if (!replaced)
            k->values.push_back(value);
        return true;
    });
    if (!saved)
        Fail("Failed to set data for '" + name + "'");
}

void TRegistry::WriteString(const std::string& name, const std::string& value)
{
    Write(name, TRegDataType::rdString, value);
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value)
{
    Write(name, TRegDataType::rdExpandString, value);
}

void TRegistry::WriteInteger(const std::string& name, int32_t value)
{
    // The integer travels as its four raw bytes in host order and Write copies them back; the file
    // holds it as dword text.
    Write(name, TRegDataType::rdInteger, std::string(reinterpret_cast<const char*>(&value), sizeof value));
}

void TRegistry::WriteBool(const std::string& name, bool value)
{
    // Stored as the dword 1 or 0.
    WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteBinaryData(const std::string& name, const std::string& bytes)
{
    Write(name, TRegDataType::rdBinary, bytes);
}

}  // namespace rtl
