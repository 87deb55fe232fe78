/*
 * Turns a plug-in folder into a Plugin and keeps its settings, secrets, storage and permission to
 * start programs. Discover hands each candidate folder to Plugin::Load, which checks the manifest,
 * compiles the script and reads back the saved data, with secrets coming from the keyring where
 * there is one. Later changes go through SetSetting, StorageSet and Grant, which update memory
 * under mu_ and then write a file with mu_ released. Each of these three holds its own outer mutex
 * across both steps, so its file is written in the order memory changed; writeMu_ is held just for
 * the write itself.
 */
#include "plugin/plugin.h"
#include "plugin/plugin_call.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <atomic>

#include "i18n/i18n.h"
#include "music/files.h"
#include "music/format.h"
#include "music/hash.h"
#include "music/log.h"
#include "plugin/secrets.h"
#include "music/json.h"

namespace vozo::plugin {
namespace {

std::mutex appVersionMu;  // guards appVersion
std::string appVersion;

std::string currentAppVersion() {
  std::lock_guard lock(appVersionMu);
  return appVersion;
}

// The app's languages besides English, which is the manifests' own.
constexpr std::string_view kLocaleLanguages[] = {"zh-CN"};

// The secret store fell back to the plain file at least once.
std::atomic<bool> warnedUnencrypted{false};

void warnUnencrypted(const Error& why) {
  if (!warnedUnencrypted.exchange(true)) {
    log::Printf("plugin: no keyring (%v); plug-in secrets are stored unencrypted in their private files", why);
  }
}

Result<std::map<std::string, std::map<std::string, std::string>>> readLocales(const std::filesystem::path& dir) {
  std::map<std::string, std::map<std::string, std::string>> out;
  for (std::string_view lang : kLocaleLanguages) {
    const std::filesystem::path file = dir / "locales" / (std::string(lang) + ".json");
    std::error_code ec;
    // exists leaves ec clear for a file that is simply not there, and that language is skipped.
    // When ec is set the answer is unknown, so the read is tried and its error reported.
    if (!std::filesystem::exists(file, ec) && !ec) continue;
    Result<std::string> text = readFile(file);
    if (!text) return text.error();
    std::map<std::string, std::string> table;
    if (Error err = json::Unmarshal(*text, table)) return Errorf("%s: %w", file.string(), err);
    out[std::string(lang)] = std::move(table);
  }
  return out;
}

// Reads a data file; a missing, unreadable or broken file leaves `out`.
template <class T>
void readJSON(const std::filesystem::path& path, T& out) {
  Result<std::string> text = readFile(path);
  if (!text) return;
  // Decoding into a copy keeps `out` whole when the text turns out broken half way through.
  T value = out;
  if (json::Unmarshal(*text, value)) return;
  out = std::move(value);
}

// Names a data folder's secrets (see kSecretsFile), making the folder.
Error nameSecrets(std::mutex& writeMu, const std::filesystem::path& data, const std::string& space) {
  std::lock_guard lock(writeMu);
  if (Error err = MakePrivateDir(data)) return err;
  return writeAtomic(data / kSecretsFile, space, 0600);
}

// Secrets kept under the bare id before every data folder had a name of
// its own: copied under a fresh one, which is recorded before the old names
// go, so a failure at any step leaves them readable where they were. On
// success `prefix` names the fresh place.
bool moveBareSecrets(SecretStore& store, std::string& prefix, const std::vector<music::Setting>& declared,
                     const std::map<std::string, std::string>& inFile, const std::string& id, std::mutex& writeMu,
                     const std::filesystem::path& data) {
  const std::string space = randomHex(16);
  const std::string fresh = prefix + space + "/";
  std::vector<std::string> copied;
  auto undo = [&] {
    for (const std::string& key : copied) {
      if (Error err = store.Remove(fresh + key)) log::Printf("plugin %s: undoing a secret's move: %v", id, err);
    }
  };
  for (const music::Setting& s : declared) {
    if (s.Type != "password" || inFile.contains(s.Key)) continue;
    auto secret = store.Read(prefix + s.Key);
    if (!secret) {
      if (!Is(secret.error(), ErrNoKeyring)) log::Printf("plugin %s: reading a secret: %v", id, secret.error());
      undo();
      return false;
    }
    if (!*secret) continue;
    if (Error err = store.Write(fresh + s.Key, **secret)) {
      log::Printf("plugin %s: moving a secret: %v", id, err);
      undo();
      return false;
    }
    copied.push_back(s.Key);
  }
  // Once this is written the fresh names count: the next Load reads the file and builds the same
  // prefix. A removal that fails afterwards is therefore only logged, leaving a duplicate that
  // Load no longer looks for.
  if (Error err = nameSecrets(writeMu, data, space)) {
    log::Printf("plugin %s: naming its secrets: %v", id, err);
    undo();
    return false;
  }
  for (const std::string& key : copied) {
    if (Error err = store.Remove(prefix + key)) log::Printf("plugin %s: removing a moved secret: %v", id, err);
  }
  prefix = fresh;
  return true;
}

}  // namespace

Error MakePrivateDir(const std::filesystem::path& dir) {
  std::error_code ec;
  // The recursion ends at a folder that exists or at the empty parent of a relative path such as
  // "a/b". EEXIST is accepted later because another thread or process may make the folder after
  // this check. Folders that were there already keep their mode.
  if (dir.empty() || std::filesystem::is_directory(dir, ec)) return {};
  if (Error err = MakePrivateDir(dir.parent_path()); err) return err;
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return SystemError("mkdir", dir, errno);
  return {};
}

std::string AppVersion() { return currentAppVersion(); }

void SetAppVersion(std::string version) {
  std::lock_guard lock(appVersionMu);
  appVersion = std::move(version);
}

Result<std::shared_ptr<Plugin>> Plugin::Load(const std::filesystem::path& dir, const std::filesystem::path& dataRoot) {
  const std::string where = dir.string();
  Result<std::string> text = readFile(dir / "plugin.json");
  if (!text) return text.error();

  plugin::Manifest m;
  // Emptied so that a manifest without playback gets "stream" below, whatever music::Info starts
  // with.
  m.Playback.clear();
  if (Error err = json::Unmarshal(*text, m)) return Errorf("%s: %w", where, err);
  if (m.ID.empty()) return Errorf("%s: plugin.json needs an id", where);
  if (!ValidId(m.ID)) return Errorf("%s: a plugin can't be called %q", where, m.ID);
  if (m.Name.empty()) m.Name = m.ID;
  if (m.Playback.empty()) m.Playback = "stream";
  if (m.Main.empty()) m.Main = "index.js";

  if (!m.MinAppVersion.empty()) {
    auto min = ParseVersion(m.MinAppVersion);
    if (!min) return Errorf("%s: minAppVersion isn't a version such as 0.1.8: %q", where, m.MinAppVersion);
    // The app version is empty until SetAppVersion runs, and an empty text is no version, so the
    // comparison is skipped then. Otherwise a minimum of "0.2" against "0.1.8" compares 2 with 1
    // in the second place and refuses.
    auto app = ParseVersion(currentAppVersion());
    if (app && CompareVersions(*min, *app) > 0) return MakeNeedsNewerApp({m.Name, m.MinAppVersion});
  }
  if (Error err = checkRequestHeaders(m)) return Errorf("%s: %w", where, err);
  if (!LocalPath(m.Main)) return Errorf("%s: main must be a file in the plugin's folder: %q", where, m.Main);
  // An icon that is a web address or lies outside the folder counts as none.
  if (!m.Icon.empty() && (!LocalPath(m.Icon) || m.Icon.find("://") != std::string::npos)) m.Icon.clear();

  Result<std::string> source = readFile(dir / m.Main);
  if (!source) return source.error();
  const auto language = m.Main.ends_with(".ts") ? engine::Language::TypeScript : engine::Language::JavaScript;
  Result<std::shared_ptr<const engine::Module>> module = engine::Compile(m.Main, *source, language);
  if (!module) return Errorf("%s: %w", where, module.error());

  std::shared_ptr<Plugin> p(new Plugin());
  p->dir_ = dir;
  p->data_ = dataRoot / m.ID;
  p->module_ = std::move(*module);
  p->manifest_ = std::move(m);

  auto locales = readLocales(dir);
  // A broken translation file fails the whole load, whereas broken files in the data folder are
  // passed over by readJSON.
  if (!locales) return locales.error();
  p->locales_ = std::move(*locales);

  readJSON(p->data_ / "settings.json", p->settings_);
  std::map<std::string, json::Value> stored;
  readJSON(p->data_ / "storage.json", stored);
  for (const auto& [key, value] : stored) {
    std::string text = json::Marshal(value);
    // storageBytes_ counts the key plus the value's JSON text: key "k" with the string "ab" takes
    // 1 + 4 bytes, quotes included. StorageSet must keep to this same count.
    p->storageBytes_ += key.size() + text.size();
    p->storage_[key] = std::move(text);
  }
  readJSON(p->data_ / "granted.json", p->granted_);
  p->secretPrefix_ = "plugin/" + p->manifest_.ID + "/";
  // A missing, empty or non-hexadecimal name leaves the bare prefix, which the test further down
  // takes as the sign that the folder has no name yet.
  if (Result<std::string> space = readFile(p->data_ / kSecretsFile, 64);
      space && !space->empty() &&
      std::all_of(space->begin(), space->end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
    p->secretPrefix_ += *space + "/";
  }

  auto store = CurrentSecretStore();
  std::error_code ec;
  // Without a data folder nothing of this plug-in's was ever kept: secrets
  // under its bare id are another's that once had the id.
  const bool hasData = std::filesystem::exists(p->data_, ec);
  // If the move fails, secretPrefix_ stays bare and the loop after it reads the secrets from their
  // old place.
  if (store && hasData && p->secretPrefix_ == "plugin/" + p->manifest_.ID + "/") {
    moveBareSecrets(*store, p->secretPrefix_, p->manifest_.Settings, p->settings_, p->manifest_.ID, p->writeMu_, p->data_);
  }
  if (store && hasData) {
    for (const music::Setting& s : p->manifest_.Settings) {
      if (s.Type != "password") continue;
      // The file holds a secret only when it was saved last while no
      // keyring answered, so it is newer than whatever the keyring kept.
      if (p->settings_.contains(s.Key)) continue;
      auto secret = store->Read(p->secretName(s.Key));
      if (!secret) {
        if (!Is(secret.error(), ErrNoKeyring)) log::Printf("plugin %s: reading a secret: %v", p->ID(), secret.error());
        break;
      }
      if (*secret) {
        p->settings_[s.Key] = **secret;
        p->inKeyring_.insert(s.Key);
      }
    }
  }
  return p;
}

Plugin::~Plugin() { Close(); }

std::filesystem::path Plugin::IconFile() const {
  if (manifest_.Icon.empty()) return {};
  return dir_ / manifest_.Icon;
}

music::Info Plugin::Info() { return InfoIn(i18n::Language()); }

// The manifest's own text is the lookup key, so changing an English label in plugin.json without
// changing it in the locale file brings the English back. An empty translation counts as none.
std::string Plugin::t(std::string_view language, const std::string& text) const {
  auto table = locales_.find(std::string(language));
  if (table == locales_.end()) return text;
  auto it = table->second.find(text);
  if (it == table->second.end() || it->second.empty()) return text;
  return it->second;
}

music::Info Plugin::InfoIn(std::string_view language) const {
  music::Info info = static_cast<const music::Info&>(manifest_);
  if (!locales_.contains(std::string(language))) return info;
  info.Name = t(language, info.Name);
  for (music::Setting& s : info.Settings) {
    s.Label = t(language, s.Label);
    s.Help = t(language, s.Help);
    for (music::SettingOption& o : s.Options) o.Label = t(language, o.Label);
  }
  for (music::NavItem& n : info.Navigation) n.Title = t(language, n.Title);
  return info;
}

bool Plugin::Can(std::string_view name) { return module_->exports.contains(std::string(name)); }

std::string Plugin::Setting(const std::string& key) {
  std::lock_guard lock(mu_);
  auto it = settings_.find(key);
  return it == settings_.end() ? std::string() : it->second;
}

bool Plugin::secretKey(const std::string& key) const {
  return std::any_of(manifest_.Settings.begin(), manifest_.Settings.end(),
                     [&](const music::Setting& s) { return s.Key == key && s.Type == "password"; });
}

std::string Plugin::secretName(const std::string& key) const { return secretPrefix_ + key; }

// Call with mu_ held: it reads settings_ and inKeyring_ without locking.
std::map<std::string, std::string> Plugin::settingsFileCopy() const {
  std::map<std::string, std::string> copy = settings_;
  for (const std::string& key : inKeyring_) copy.erase(key);
  return copy;
}

Error Plugin::SetSetting(const std::string& key, const std::string& value) {
  // Held from reading the old value to the end of any rollback, so two calls cannot restore each
  // other's values or write settings.json out of order. mu_ is taken only in short stretches
  // between, because the keyring and the disk may be slow.
  std::unique_lock order(setMu_);
  std::optional<std::string> before;
  bool wasInKeyring = false;
  {
    std::lock_guard lock(mu_);
    if (auto it = settings_.find(key); it != settings_.end()) before = it->second;
    wasInKeyring = inKeyring_.contains(key);
  }
  std::shared_ptr<SecretStore> store;
  bool kept = false;
  if (secretKey(key)) {
    // Starting from ErrNoKeyring makes a missing store act like one that answers it: the secret
    // goes to settings.json after a warning. Any other failure returns before settings_ or
    // settings.json changes.
    Error err = ErrNoKeyring;
    store = CurrentSecretStore();
    // A plug-in whose data folder came without a name for its secrets gets
    // one before its first secret, never the bare id another could share.
    if (store && secretPrefix_ == "plugin/" + ID() + "/") {
      const std::string space = randomHex(16);
      if (Error named = nameSecrets(writeMu_, data_, space)) return Errorf("saving %s: %w", key, named);
      secretPrefix_ += space + "/";
    }
    if (store) err = value.empty() ? store->Remove(secretName(key)) : store->Write(secretName(key), value);
    if (!err) {
      kept = true;
    } else if (Is(err, ErrNoKeyring)) {
      warnUnencrypted(err);
    } else {
      return Errorf("saving %s: %w", key, err);
    }
  }
  std::map<std::string, std::string> copy;
  bool running = false;
  {
    std::lock_guard lock(mu_);
    settings_[key] = value;
    // Must come before settingsFileCopy. Marked, the secret is left out of the file; unmarked, it
    // is written there, and Load will then take it over the keyring's.
    if (kept) inKeyring_.insert(key); else inKeyring_.erase(key);
    copy = settingsFileCopy();
    running = vm_ != nullptr;
  }
  if (Error err = writeJSON("settings.json", json::Marshal(copy))) {
    // The value the user was told failed must not be the one the plug-in
    // runs with, nor the one a retry compares against.
    {
      std::lock_guard lock(mu_);
      if (before) settings_[key] = *before; else settings_.erase(key);
      if (wasInKeyring) inKeyring_.insert(key); else inKeyring_.erase(key);
    }
    if (kept) {
      // The keyring took the new secret; the next start would read it back.
      Error undo = wasInKeyring && before ? store->Write(secretName(key), *before) : store->Remove(secretName(key));
      if (undo) log::Printf("plugin %s: undoing a secret: %v", ID(), undo);
    }
    return err;
  }
  // A script that is not running reads the value when it next asks.
  order.unlock();
  // setMu_ is free by now, so a slow script does not block other settings. An error from the
  // script is returned although the value is already saved and stays.
  if (!running || !Can("setSetting")) return {};
  const std::map<std::string, std::string> arg = {{"key", key}, {"value", value}};
  return call("setSetting", arg, static_cast<std::nullptr_t*>(nullptr));
}

bool Plugin::Granted() const {
  std::lock_guard lock(mu_);
  return granted_;
}

Error Plugin::Grant(bool on) {
  // The flag changes before Close, so a runtime started afterwards finds the new answer, and mu_
  // is released before Close runs. The file holds a bare true or false, which Load decodes into
  // granted_.
  std::lock_guard order(grantMu_);
  bool before = false;
  {
    std::lock_guard lock(mu_);
    before = granted_;
    granted_ = on;
  }
  Close();
  if (Error err = writeJSON("granted.json", on ? "true" : "false")) {
    // A grant the user was told failed must not let the runtime, which
    // restarts on its next call, start programs.
    std::lock_guard lock(mu_);
    granted_ = before;
    return err;
  }
  return {};
}

void Plugin::OnSignInPrompt(std::function<void(const music::SignInPrompt&)> callback) {
  std::lock_guard lock(mu_);
  prompt_ = std::move(callback);
}

std::string Plugin::StorageGet(const std::string& key) const {
  std::lock_guard lock(mu_);
  auto it = storage_.find(key);
  return it == storage_.end() ? std::string() : it->second;
}

Error Plugin::StorageSet(const std::string& key, std::string json) {
  // Held through the write: otherwise a thread with an older snapshot could write last and undo a
  // newer value on disk. mu_ covers just the change in memory, so StorageGet does not wait for the
  // disk.
  std::lock_guard order(storageMu_);
  std::map<std::string, std::string> snapshot;
  {
    std::lock_guard lock(mu_);
    auto it = storage_.find(key);
    const size_t before = it == storage_.end() ? 0 : key.size() + it->second.size();
    const size_t after = json.empty() ? 0 : key.size() + json.size();
    // `before` is already part of storageBytes_, so the subtraction cannot go below zero. With 100
    // bytes stored, replacing a 20-byte value under a 3-byte key by one of 10 bytes gives 100 - 23
    // + 13 = 90. Empty json means removal and counts nothing.
    const size_t total = storageBytes_ - before + after;
    // Shrinking is always let through, so storage kept from before the
    // limit can still be cleaned up.
    if (total > kStorageLimit && after > before) {
      return Errorf("the plugin's storage is full: it may keep %d MiB, and this value would take it to %.1f MiB",
                    static_cast<int64_t>(kStorageLimit >> 20), static_cast<double>(total) / (1 << 20));
    }
    storageBytes_ = total;
    if (json.empty()) storage_.erase(key); else storage_[key] = std::move(json);
    snapshot = storage_;
  }
  std::map<std::string, json::Value> copy;
  for (const auto& [k, v] : snapshot) {
    Result<json::Value> parsed = json::Parse(v);
    // Text that does not parse is written as null, so the other keys still reach the file.
    copy[k] = parsed ? *parsed : json::Value();
  }
  return writeJSON("storage.json", json::Marshal(copy));
}

Error Plugin::writeJSON(const std::string& name, const std::string& json) const {
  std::lock_guard lock(writeMu_);
  // The folder is made at the first write and not by Load, which takes a missing folder to mean
  // that no stored secrets are this plug-in's.
  if (Error err = MakePrivateDir(data_)) return err;
  return writeAtomic(data_ / name, json, 0600);
}

std::vector<std::shared_ptr<Plugin>> Discover(const std::filesystem::path& folder, const std::filesystem::path& dataRoot) {
  std::vector<std::filesystem::path> dirs;
  std::error_code ec;
  // An error while listing ends the loop and keeps the folders found so far; a folder that cannot
  // be opened gives an empty list.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(".")) continue;
    std::error_code typeEc;
    if (!it->is_directory(typeEc)) continue;
    dirs.push_back(it->path());
  }
  // Directory order is unspecified. Sorting fixes it and decides who wins a shared id: of "a" and
  // "b", both with the id "demo", "a" is kept and "b" is logged and dropped.
  std::sort(dirs.begin(), dirs.end());
  std::vector<std::shared_ptr<Plugin>> out;
  std::set<std::string> ids;
  for (const auto& dir : dirs) {
    auto p = Plugin::Load(dir, dataRoot);
    if (!p) {
      log::Printf("plugin: %v", p.error());
      continue;
    }
    if (!ids.insert((*p)->ID()).second) {
      log::Printf("plugin: %s: the id %q is taken already", dir.string(), (*p)->ID());
      continue;
    }
    out.push_back(std::move(*p));
  }
  return out;
}

}  // namespace vozo::plugin
