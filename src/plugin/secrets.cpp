/*
 * Keeps secrets in a mutex-guarded map and holds the process-wide pointer to the store in use,
 * which has a mutex of its own.
 */
#include "plugin/secrets.h"

#include <atomic>

namespace vozo::plugin {
namespace {

std::mutex storeMu;  // guards store
std::shared_ptr<SecretStore> store;

}  // namespace

Result<std::optional<std::string>> MemorySecretStore::Read(const std::string& key) {
  std::lock_guard lock(mu_);
  auto it = values_.find(key);
  // A missing key is a successful, empty result, not an error.
  if (it == values_.end()) return std::optional<std::string>();
  return std::optional<std::string>(it->second);
}

Error MemorySecretStore::Write(const std::string& key, const std::string& value) {
  std::lock_guard lock(mu_);
  // Replaces any earlier value.
  values_[key] = value;
  return {};
}

Error MemorySecretStore::Remove(const std::string& key) {
  std::lock_guard lock(mu_);
  values_.erase(key);
  return {};
}

std::map<std::string, std::string> MemorySecretStore::Contents() {
  std::lock_guard lock(mu_);
  return values_;
}

void SetSecretStore(std::shared_ptr<SecretStore> s) {
  std::lock_guard lock(storeMu);
  store = std::move(s);
}

std::shared_ptr<SecretStore> CurrentSecretStore() {
  std::lock_guard lock(storeMu);
  // The caller's copy keeps its store alive even if SetSecretStore replaces it meanwhile.
  return store;
}

}  // namespace vozo::plugin
