/*
 * Writes and removes the add-in's registry entries from two fixed tables, and reads and writes
 * DWORD flags of the current user. A table pairs the keys that the add-in owns with the rows to
 * write: registering first deletes the owned keys marked for it and then writes the rows from top
 * to bottom, while unregistering deletes the owned keys. Store statuses are turned into HRESULTs,
 * and the first failure ends the run without undoing what was done before it. Registering and
 * unregistering both begin by checking that the two roots can be written.
 */
#include "addin/Registration.h"

#include "addin/ComServer.h"

namespace addin {
namespace {

namespace reg = platform::registry;
using reg::Root;

constexpr std::uint32_t kSz = reg::kString;
constexpr std::uint32_t kDword = reg::kDword;

// Macros rather than constants, because the tables append subkeys by joining adjacent string
// literals, which works with literals only.
#define ADDIN_CLSID_KEY "CLSID\\{70DCD97B-ECCD-462E-97EB-EE534D57A8EB}"
#define ADDIN_KEY "Software\\Microsoft\\Office\\FrontPage\\Addins\\Tarnwick.Addin"

// The loop runs one step past the end so that the last part is closed like the others. Empty parts
// are dropped: a leading, doubled or trailing backslash makes no difference.
std::vector<std::string> SplitKey(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\') {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The hexadecimal codes have the top bit set, which marks a failure once they are cast to the
// signed result. A status without a case of its own ends as E_FAIL.
HResult FromStatus(reg::Status status) {
  switch (status) {
    case reg::Status::Ok:
      return S_OK;
    case reg::Status::NotFound:
      return static_cast<HResult>(0x80070002u);  // the file (key) cannot be found
    case reg::Status::AccessDenied:
      return E_ACCESSDENIED;
    case reg::Status::Corrupt:
      return static_cast<HResult>(0x800703F1u);  // the registry is corrupt
    case reg::Status::IoError:
      break;
  }
  return E_FAIL;
}

std::string Substitute(std::string text, const std::string& modulePath) {
  for (const auto& [token, value] :
       {std::pair<std::string, std::string>{"%MODULE%", modulePath}, {"%APPID%", kAppIdSkellbridge}}) {
    // The search goes on behind the inserted value, not at its start. A module path that itself
    // contained "%MODULE%" would otherwise be replaced again and again without end.
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
      text.replace(at, token.size(), value);
    }
  }
  return text;
}

// Builds the bytes as the registry stores them. A DWORD row holds decimal text that becomes four
// bytes, lowest first: "2" gives 02 00 00 00. The text must be a number, since std::stoul throws
// otherwise. A string gets its terminating zero as part of the data.
reg::Value MakeValue(const RegistryRow& row, const std::string& modulePath) {
  reg::Value value{row.type, {}};
  if (row.type == kDword) {
    const std::uint32_t n = static_cast<std::uint32_t>(std::stoul(row.data));
    for (int i = 0; i < 4; ++i) value.data.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
  } else {
    value.data = Substitute(row.data, modulePath);
    value.data.push_back('\0');
  }
  return value;
}

// A key that is already gone counts as deleted, so unregistering twice succeeds, and so does a
// first registration with nothing to remove.
HResult DeleteOwnKey(const OwnKey& key) {
  const reg::Status status = reg::DeleteKey(key.root, SplitKey(key.key));
  return status == reg::Status::NotFound ? S_OK : FromStatus(status);
}

// The type library and the proxy/stub have no consumer here: their steps
// succeed without writing anything.
HResult RegisterTypeLibrary() { return S_OK; }
HResult UnregisterTypeLibrary() { return S_OK; }
HResult RegisterProxyStub() { return S_OK; }
HResult UnregisterProxyStub() { return S_OK; }

}  // namespace

// Built on the first call and shared from then on, so the reference stays valid. Neither key is
// cleared before registration; the rows are written over what is there.
const RegistrationScript& ApplicationIdScript() {
  static const RegistrationScript script{
      {{Root::ClassesRoot, "AppID\\{B2C90821-712E-4E03-B277-D8E36A677478}", false},
       {Root::ClassesRoot, "AppID\\Skellbridge.DLL", false}},
      {{Root::ClassesRoot, "AppID\\{B2C90821-712E-4E03-B277-D8E36A677478}", "", kSz, "Skellbridge"},
       {Root::ClassesRoot, "AppID\\Skellbridge.DLL", "AppID", kSz, "%APPID%"}}};
  return script;
}

// The class key is listed before its Programmable subkey, so the subkey may be gone when its turn
// comes, which DeleteOwnKey accepts. The Programmable row has no value name and creates just the
// key. The editor's add-in key lies under the current user, the others under the classes root,
// which is why both stores must be writable.
const RegistrationScript& ClassScript() {
  static const RegistrationScript script{
      {{Root::ClassesRoot, "Tarnwick.Addin.1", false},
       {Root::ClassesRoot, "Tarnwick.Addin", false},
       {Root::ClassesRoot, ADDIN_CLSID_KEY, true},
       {Root::ClassesRoot, ADDIN_CLSID_KEY "\\Programmable", true},
       {Root::CurrentUser, ADDIN_KEY, false}},
      {
          {Root::ClassesRoot, "Tarnwick.Addin.1", "", kSz, "Addin Class"},
          {Root::ClassesRoot, "Tarnwick.Addin.1\\CLSID", "", kSz, "{70DCD97B-ECCD-462E-97EB-EE534D57A8EB}"},
          {Root::ClassesRoot, "Tarnwick.Addin", "", kSz, "Addin Class"},
          {Root::ClassesRoot, "Tarnwick.Addin\\CLSID", "", kSz, "{70DCD97B-ECCD-462E-97EB-EE534D57A8EB}"},
          {Root::ClassesRoot, "Tarnwick.Addin\\CurVer", "", kSz, "Tarnwick.Addin.1"},
          {Root::ClassesRoot, ADDIN_CLSID_KEY, "", kSz, "Addin Class"},
          {Root::ClassesRoot, ADDIN_CLSID_KEY "\\ProgID", "", kSz, "Tarnwick.Addin.1"},
          {Root::ClassesRoot, ADDIN_CLSID_KEY "\\VersionIndependentProgID", "", kSz, "Tarnwick.Addin"},
          {Root::ClassesRoot, ADDIN_CLSID_KEY "\\Programmable", nullptr, 0, nullptr},
          {Root::ClassesRoot, ADDIN_CLSID_KEY "\\InprocServer32", "", kSz, "%MODULE%"},
          {Root::ClassesRoot, ADDIN_CLSID_KEY "\\InprocServer32", "ThreadingModel", kSz, "Apartment"},
          {Root::ClassesRoot, ADDIN_CLSID_KEY, "AppID", kSz, "%APPID%"},
          {Root::ClassesRoot, ADDIN_CLSID_KEY "\\TypeLib", "", kSz, "{62CDB608-428F-493F-81D8-14714DD78609}"},
          {Root::CurrentUser, ADDIN_KEY, "FriendlyName", kSz, "Tarnwick Add-in 1.6"},
          {Root::CurrentUser, ADDIN_KEY, "Description", kSz, "Quandor Tarnwick Add-in for FrontPage"},
          {Root::CurrentUser, ADDIN_KEY, "LoadBehavior", kDword, "2"},
          {Root::CurrentUser, ADDIN_KEY, "CommandLineSafe", kDword, "0"},
          {Root::CurrentUser, ADDIN_KEY, "ShowWelcome", kDword, "1"},
      }};
  return script;
}

HResult RegisterScript(const RegistrationScript& script, const std::string& modulePath) {
  // The removals all come before the first row; a removal between the rows would take freshly
  // written values with it.
  for (const OwnKey& key : script.ownKeys) {
    if (!key.forceRemove) continue;
    if (const HResult hr = DeleteOwnKey(key); Failed(hr)) return hr;
  }
  for (const RegistryRow& row : script.rows) {
    const std::vector<std::string> key = SplitKey(row.key);
    bool created = false;
    if (const HResult hr = FromStatus(reg::CreateKey(row.root, key, created)); Failed(hr)) return hr;
    // Null ends the row with the key made, while an empty name goes on to set the key's default
    // value.
    if (row.valueName == nullptr) continue;
    if (const HResult hr = FromStatus(reg::SetValue(row.root, key, row.valueName, MakeValue(row, modulePath)));
        Failed(hr)) {
      return hr;
    }
  }
  return S_OK;
}

// Deletes the owned keys in table order. A failure leaves the keys after it in place, and a later
// run passes over those already gone.
HResult UnregisterScript(const RegistrationScript& script) {
  for (const OwnKey& key : script.ownKeys) {
    if (const HResult hr = DeleteOwnKey(key); Failed(hr)) return hr;
  }
  return S_OK;
}

// A store that cannot keep what is written would take the registration in
// memory for this process only: that is a failure, told before anything.
HResult CheckStoresKeepChanges() {
  for (const Root root : {Root::ClassesRoot, Root::CurrentUser}) {
    if (!reg::EnsureWritable(root)) return E_ACCESSDENIED;
  }
  return S_OK;
}

HResult RegisterServer(const std::string& modulePath) {
  if (const HResult hr = CheckStoresKeepChanges(); Failed(hr)) return hr;
  if (const HResult hr = RegisterScript(ApplicationIdScript(), modulePath); Failed(hr)) return hr;
  if (const HResult hr = RegisterScript(ClassScript(), modulePath); Failed(hr)) return hr;
  if (const HResult hr = RegisterTypeLibrary(); Failed(hr)) return hr;
  return RegisterProxyStub();
}

// Takes the class away before the application id that its AppID value refers to, the reverse of
// the order in RegisterServer.
HResult UnregisterServer() {
  if (const HResult hr = CheckStoresKeepChanges(); Failed(hr)) return hr;
  if (const HResult hr = UnregisterScript(ClassScript()); Failed(hr)) return hr;
  if (const HResult hr = UnregisterTypeLibrary(); Failed(hr)) return hr;
  if (const HResult hr = UnregisterScript(ApplicationIdScript()); Failed(hr)) return hr;
  return UnregisterProxyStub();
}

// Puts the bytes together from the last to the first, so 02 01 00 00 reads 0x102. The cast to
// unsigned char keeps a byte of 0x80 or more from being sign-extended over the higher ones. The
// value's type is not looked at, just its size, and a result of 0 does not tell a missing value
// from a stored zero.
std::uint32_t ReadUserDword(const std::string& keyPath, const std::string& valueName) {
  reg::Value value;
  if (reg::GetValue(Root::CurrentUser, SplitKey(keyPath), valueName, value) != reg::Status::Ok) return 0;
  if (value.data.size() != 4) return 0;
  std::uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(value.data[static_cast<std::size_t>(i)]);
  return n;
}

// Stores the lowest byte first, the order that ReadUserDword expects: 0x01020304 becomes 04 03 02
// 01.
bool WriteUserDword(const std::string& keyPath, const std::string& valueName, std::uint32_t data) {
  const std::vector<std::string> key = SplitKey(keyPath);
  if (!reg::KeyExists(Root::CurrentUser, key)) return false;
  reg::Value value{kDword, std::string(4, '\0')};
  for (int i = 0; i < 4; ++i) value.data[static_cast<std::size_t>(i)] = static_cast<char>((data >> (8 * i)) & 0xff);
  return reg::SetValue(Root::CurrentUser, key, valueName, value) == reg::Status::Ok;
}

bool IsWelcomeRequested() { return ReadUserDword(kWelcomeKey, "ShowWelcome") == 1; }

// The result can be ignored: without the key the flag reads 0, which is as good as cleared.
void ClearWelcomeFlag() { WriteUserDword(kWelcomeKey, "ShowWelcome", 0); }

}  // namespace addin
