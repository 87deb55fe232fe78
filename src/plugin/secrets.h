// Where the values of password-type plug-in settings are kept: the system
// keyring when one answers, so they never reach "settings.json" or a log.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "music/error.h"
#include "music/result.h"

namespace vozo::plugin {

// The store could not be reached (no keyring on this machine, no session
// bus). Callers then keep the secret in the plug-in's private file.
inline const Error ErrNoKeyring = Error::New("no keyring answers");

// A key-value store of secrets. Any thread may call it; calls may block
// while the keyring answers.
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // The secret kept under `key`, or none when nothing is kept.
  virtual Result<std::optional<std::string>> Read(const std::string& key) = 0;
  virtual Error Write(const std::string& key, const std::string& value) = 0;
  // Removing a key that holds nothing is no error.
  virtual Error Remove(const std::string& key) = 0;
};

// A store in memory, for tests.
class MemorySecretStore : public SecretStore {
 public:
  Result<std::optional<std::string>> Read(const std::string& key) override;
  Error Write(const std::string& key, const std::string& value) override;
  Error Remove(const std::string& key) override;
  // A copy of everything kept, for tests.
  std::map<std::string, std::string> Contents();

 private:
  std::mutex mu_;  // guards values_
  std::map<std::string, std::string> values_;
};

// The system keyring under the service name `service`. Needs a running
// Qt application object; without one every call fails with ErrNoKeyring.
std::shared_ptr<SecretStore> NewKeychainSecretStore(std::string service);

// Sets the store every plug-in uses; the application sets the keyring one at
// start. Until one is set (or with null) secrets stay in the plug-in's file.
void SetSecretStore(std::shared_ptr<SecretStore> store);
std::shared_ptr<SecretStore> CurrentSecretStore();

}  // namespace vozo::plugin
