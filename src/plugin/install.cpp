#include "plugin/install.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>

#include <sys/stat.h>

#include "music/fetch.h"
#include "music/files.h"
#include "music/format.h"
#include "music/hash.h"
#include "plugin/zip.h"
#include "music/json.h"
#include "music/log.h"

namespace vozo::plugin {
namespace {

namespace fs = std::filesystem;

std::mutex renameMu;
std::function<int(const fs::path&, const fs::path&)> renameHook;  // guarded by renameMu

int Rename(const fs::path& from, const fs::path& to) {
  {
    std::lock_guard lock(renameMu);
    if (renameHook) return renameHook(from, to);
  }
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Installs of one plug-in id wait for each other.
class IdLocks {
 public:
  void Lock(const std::string& id) {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return !busy_.contains(id); });
    busy_.insert(id);
  }
  void Unlock(const std::string& id) {
    {
      std::lock_guard lock(mu_);
      busy_.erase(id);
    }
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;  // signalled when an id is released
  std::set<std::string> busy_;  // guarded by mu_
};

IdLocks& idLocks() {
  static IdLocks locks;
  return locks;
}

class IdLock {
 public:
  explicit IdLock(std::string id) : id_(std::move(id)) { idLocks().Lock(id_); }
  ~IdLock() { idLocks().Unlock(id_); }
  IdLock(const IdLock&) = delete;
  IdLock& operator=(const IdLock&) = delete;

 private:
  std::string id_;
};

void RemoveAll(const fs::path& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// The installed manifest's id, version and programs as far as they can be
// read; a missing or broken "plugin.json" counts as empty.
plugin::Manifest ReadManifest(const fs::path& dir) {
  plugin::Manifest m;
  auto text = readFile(dir / "plugin.json");
  if (!text.ok() || json::Unmarshal(*text, m)) return plugin::Manifest{};
  return m;
}

Result<fs::path> pluginRoot(const fs::path& unpacked) {
  std::error_code ec;
  if (fs::exists(unpacked / "plugin.json", ec)) return unpacked;
  fs::path only;
  int folders = 0;
  for (const auto& entry : fs::directory_iterator(unpacked, ec)) {
    if (entry.path().filename().string().starts_with('.')) continue;
    if (!entry.is_directory(ec) || entry.is_symlink(ec)) continue;
    ++folders;
    only = entry.path();
  }
  if (folders == 1 && fs::exists(only / "plugin.json", ec)) return only;
  return Error::New("it has no plugin.json at its top: it isn't a plugin");
}

// Whether `next` may start a program that `before` could not.
bool AsksForMore(const Programs& before, const Programs& next) {
  if (before.Any()) return false;
  return std::any_of(next.list.begin(), next.list.end(), [&](const std::string& pattern) {
    return std::find(before.list.begin(), before.list.end(), pattern) == before.list.end();
  });
}

// A version as numbers and what follows them. `ok` is false when the text
// does not begin with a number (after an optional "v"), or when a letter or
// digit follows the numbers directly, as in a commit id.
struct Leading {
  bool ok = false;
  std::vector<uint64_t> numbers;
  std::string suffix;
};

Leading LeadingVersion(std::string_view text) {
  Leading out;
  if (text.starts_with('v')) text.remove_prefix(1);
  size_t i = 0;
  while (true) {
    const size_t start = i;
    uint64_t n = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (n > (UINT64_MAX - 9) / 10) return {};
      n = n * 10 + static_cast<uint64_t>(text[i] - '0');
      ++i;
    }
    if (i == start) {
      if (out.numbers.empty()) return {};
      --i;  // a trailing "." belongs to the suffix
      break;
    }
    out.numbers.push_back(n);
    if (i < text.size() && text[i] == '.') {
      ++i;
      continue;
    }
    break;
  }
  out.suffix = std::string(text.substr(i));
  if (!out.suffix.empty() && std::isalnum(static_cast<unsigned char>(out.suffix.front()))) return {};
  out.ok = true;
  return out;
}

int Compare(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const uint64_t x = i < a.size() ? a[i] : 0;
    const uint64_t y = i < b.size() ? b[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Withdraws the permission to start programs, kept in the plug-in's data
// folder as "granted.json".
Error Ungrant(const fs::path& dataRoot, const std::string& id) {
  const fs::path file = dataRoot / id / "granted.json";
  std::error_code ec;
  if (!fs::exists(file, ec)) return {};
  return writeAtomic(file, "false", 0600);
}

// The data folder of a plug-in records whose data it holds: the repository
// and registry of the plug-in that wrote it.
constexpr const char* kDataOwner = ".origin.json";

bool SameOwner(const Origin& a, const Origin& b) { return a.Repo == b.Repo && a.Registry == b.Registry; }

Error RecordDataOwner(const fs::path& dataDir, const Origin& owner) {
  if (Error err = MakePrivateDir(dataDir)) return err;
  return writeAtomic(dataDir / kDataOwner, json::Marshal(Origin{owner.Repo, owner.Registry, ""}), 0600);
}

// Gives the data folder of `id` to `owner`. Data of another owner, or of an
// unknown one, moves aside untouched; the folder is then made afresh.
Error ClaimData(const fs::path& dataRoot, const std::string& id, const Origin& owner, const std::optional<Origin>& installed) {
  const fs::path dir = dataRoot / id;
  std::error_code ec;
  bool fresh = true;
  if (fs::exists(dir, ec) && !fs::is_empty(dir, ec)) {
    fresh = false;
    std::optional<Origin> had;
    if (fs::exists(dir / kDataOwner, ec)) had = ReadOrigin(dir);
    else had = installed;  // written before owners were recorded
    if (!had || !SameOwner(*had, owner)) {
      const fs::path aside = SetAsideData(dataRoot);
      if (Error err = MakePrivateDir(aside)) return err;
      fs::path to;
      for (int attempt = 0;; ++attempt) {
        to = aside / (id + "-" + randomHex(6));
        if (!fs::exists(to, ec)) break;
        if (attempt > 8) return Errorf("setting aside the data of %s: no free name", id);
      }
      if (const int rc = Rename(dir, to); rc != 0) return SystemError("rename", dir, rc);
      fresh = true;
    }
  }
  if (Error err = RecordDataOwner(dir, owner)) return err;
  // The keyring is shared by every id ever installed: a new owner's secrets
  // go under a name of their own, and the one before keeps theirs.
  if (fresh) return writeAtomic(dir / kSecretsFile, randomHex(16), 0600);
  return {};
}

}  // namespace

fs::path SetAsideData(const fs::path& dataRoot) { return dataRoot / ".set-aside"; }

Pending::Pending(Pending&& other) noexcept
    : Release(std::move(other)),
      Path(std::move(other.Path)),
      Manifest(std::move(other.Manifest)),
      root(std::move(other.root)),
      tmp(std::move(other.tmp)),
      registry(std::move(other.registry)),
      Exports(std::move(other.Exports)),
      keep_(other.keep_) {
  other.tmp.clear();
}

Pending& Pending::operator=(Pending&& other) noexcept {
  if (this != &other) {
    Discard();
    Release::operator=(std::move(other));
    Path = std::move(other.Path);
    Manifest = std::move(other.Manifest);
    root = std::move(other.root);
    tmp = std::move(other.tmp);
    registry = std::move(other.registry);
    Exports = std::move(other.Exports);
    keep_ = other.keep_;
    other.tmp.clear();
  }
  return *this;
}

Pending::~Pending() { Discard(); }

void Pending::Discard() {
  if (!tmp.empty() && !keep_) RemoveAll(tmp);
  tmp.clear();
}

Result<Pending> pending(const fs::path& pluginsDir, const std::function<Error(Pending&)>& fill) {
  std::error_code ec;
  fs::create_directories(pluginsDir, ec);
  if (ec) return SystemError("mkdir", pluginsDir, ec.value());
  Pending p;
  for (int attempt = 0;; ++attempt) {
    const fs::path dir = pluginsDir / (".installing-" + randomHex(8));
    if (::mkdir(dir.c_str(), 0755) == 0) {
      p.tmp = dir;
      break;
    }
    if (errno != EEXIST || attempt > 8) return SystemError("mkdir", dir, errno);
  }
  if (Error err = fill(p)) return err;  // p's destructor removes the staging folder
  return p;
}

Result<Pending> Open(const fs::path& path, const fs::path& pluginsDir) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return SystemError("stat", path, errno);
  const std::string label = path.filename().string();
  return pending(pluginsDir, [&](Pending& p) -> Error {
    const fs::path unpacked = p.tmp / "unpacked";
    const Error err = S_ISDIR(st.st_mode) ? copyPlugin(path, unpacked) : unzip(path, unpacked);
    if (err) return Errorf("%s: %w", label, err);
    p.Path = path;
    if (Error e = checked(unpacked, p.tmp, label, p)) return e;
    p.Version = p.Manifest.Version;
    return {};
  });
}

Error checked(const fs::path& unpacked, const fs::path& tmp, std::string_view label, Pending& p) {
  auto root = pluginRoot(unpacked);
  if (!root.ok()) return Errorf("%s: %w", std::string(label), root.error());
  auto loaded = Plugin::Load(*root, tmp / "data");
  if (!loaded.ok()) return loaded.error();
  const std::string& id = (*loaded)->ID();
  if (id == "local" || !ValidId(id)) return Errorf("%s: a plugin can't be called %q", std::string(label), id);
  p.Manifest = (*loaded)->Manifest();
  p.Exports = (*loaded)->Exports();
  p.root = *root;
  p.tmp = tmp;
  return {};
}

Error Pending::Install(const fs::path& pluginsDir, const fs::path& dataRoot) {
  return install(pluginsDir / Manifest.ID, dataRoot);
}

Error Pending::InstallRegistryUpdate(const fs::path& pluginsDir, const fs::path& dataRoot, const Plugin& installed) {
  const bool fits = registry == kOfficialRegistry && Manifest.ID == installed.ID() &&
                    installed.Dir().lexically_normal().parent_path() == pluginsDir.lexically_normal();
  if (!fits) {
    const std::string id = Manifest.ID;
    Discard();
    return Errorf("can't replace %s with plugin %s", installed.Dir().string(), id);
  }
  return install(installed.Dir(), dataRoot);
}

Error Pending::install(const fs::path& target, const fs::path& dataRoot) {
  if (tmp.empty()) return Error::New("the plugin was installed or discarded already");
  IdLock lock(Manifest.ID);
  struct Cleanup {
    Pending& p;
    ~Cleanup() { p.Discard(); }
  } cleanup{*this};

  // 1. What is there now.
  struct stat st {};
  bool exists = ::lstat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return SystemError("lstat", target, errno);
  Origin before;
  plugin::Manifest old;
  if (exists) {
    if (S_ISDIR(st.st_mode)) old = ReadManifest(target);
    before = ReadOrigin(target);
    if (!registry.empty()) {
      if (old.ID != Manifest.ID || !IsNewer(Version, old.Version)) {
        return Errorf("can't update the plugin in %s to %s", target.string(), Version);
      }
    } else if (!before.Registry.empty() || before.Repo != Repo) {
      return Errorf("a plugin called %s is already installed", Manifest.ID);
    }
  }

  // 2, 3. The origin goes with the new files.
  const fs::path originFile = root / ".origin.json";
  if (::unlink(originFile.c_str()) != 0 && errno != ENOENT) return SystemError("remove", originFile, errno);
  if (!Repo.empty() || !registry.empty()) {
    const Origin origin{Repo, registry, Version};
    if (Error err = writeAtomic(originFile, json::Marshal(origin), 0644)) return err;
  }

  // 4, 5. The swap.
  const fs::path replaced = tmp / "replaced";
  bool moved = false;
  if (exists) {
    if (const int rc = Rename(target, replaced); rc != 0) {
      if (rc != ENOENT) return SystemError("rename", target, rc);
    } else {
      moved = true;
    }
  }
  if (const int rc = Rename(root, target); rc != 0) {
    const Error moveErr = SystemError("rename", root, rc);
    if (moved) {
      if (const int back = Rename(replaced, target); back != 0) {
        keep_ = true;
        return Error::New(moveErr.Message() + "\n" +
                          Errorf("restoring the plugin from %s: %w", replaced.string(), SystemError("rename", replaced, back))
                              .Message());
      }
    }
    return moveErr;
  }

  // A grant was given to one plug-in from one origin for the programs it
  // asked for then.
  const bool sameOrigin = exists && before.Repo == Repo && before.Registry == registry;
  if (Error err = ClaimData(dataRoot, Manifest.ID, Origin{Repo, registry, Version},
                            exists ? std::optional<Origin>(before) : std::nullopt)) {
    return err;
  }
  if (!sameOrigin || AsksForMore(old.Permissions.Process, Manifest.Permissions.Process)) {
    if (Error err = Ungrant(dataRoot, Manifest.ID)) return err;
  }
  return {};
}

bool IsNewer(std::string_view a, std::string_view b) {
  if (a == b) return false;
  const Leading x = LeadingVersion(a);
  const Leading y = LeadingVersion(b);
  if (!x.ok || !y.ok) return true;
  if (const int c = Compare(x.numbers, y.numbers); c != 0) return c > 0;
  if (x.suffix.empty() != y.suffix.empty()) return x.suffix.empty();
  // Equal numbers: "1.2" and "v1.2.0" are the same version; two different
  // suffixes cannot be ordered, and then a counts as newer.
  return x.suffix != y.suffix;
}

Origin ReadOrigin(const fs::path& dir) {
  Origin origin;
  auto text = readFile(dir / ".origin.json");
  if (!text.ok() || json::Unmarshal(*text, origin)) return Origin{};
  return origin;
}

std::optional<Origin> OriginOf(const Plugin& plugin) {
  Origin origin = ReadOrigin(plugin.Dir());
  if (origin.Repo.empty() && origin.Registry.empty()) return std::nullopt;
  return origin;
}

std::string Icon(const Plugin& plugin) {
  const fs::path file = plugin.IconFile();
  return file.empty() ? std::string() : music::FileURL(file);
}

Error Remove(Plugin& plugin, const Remover& remover) {
  plugin.Close();
  // The data stays for a later install of the same origin only.
  std::error_code ec;
  if (!fs::exists(plugin.DataDir() / kDataOwner, ec) && fs::exists(plugin.DataDir(), ec)) {
    if (Error err = RecordDataOwner(plugin.DataDir(), ReadOrigin(plugin.Dir()))) {
      log::Printf("plugin %s: recording the owner of its data: %v", plugin.ID(), err);
    }
  }
  if (remover && !remover(plugin.Dir())) return {};
  fs::remove_all(plugin.Dir(), ec);
  if (ec) return SystemError("remove", plugin.Dir(), ec.value());
  return {};
}

Result<std::shared_ptr<Plugin>> Reloaded(Plugin& plugin, const fs::path& dataRoot) {
  plugin.Close();
  return Plugin::Load(plugin.Dir(), dataRoot);
}

void SetInstallRenameHookForTest(std::function<int(const fs::path&, const fs::path&)> hook) {
  std::lock_guard lock(renameMu);
  renameHook = std::move(hook);
}

}  // namespace vozo::plugin
