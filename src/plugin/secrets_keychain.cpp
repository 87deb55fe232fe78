// The keyring's jobs report through Qt signals, so each call runs a small
// event loop of its own on the calling thread until its job finishes.
#include <QCoreApplication>
#include <QEventLoop>
#include <QString>

#include <qt6keychain/keychain.h>

#include "music/format.h"
#include "plugin/secrets.h"

namespace vozo::plugin {
namespace {

template <class J>
void runJob(J& job) {
  QEventLoop loop;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
  job.setAutoDelete(false);
  job.start();
  loop.exec();
}

Error jobError(const QKeychain::Job& job) {
  switch (job.error()) {
    case QKeychain::NoError:
      return {};
    // Without a session bus or a Secret Service the keyring library can only
    // say "Unknown error": that too means no keyring can be reached.
    case QKeychain::OtherError:
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
      return Error::Wrap(Sprintf("%s: %s", ErrNoKeyring.Message(), job.errorString().toStdString()), ErrNoKeyring);
    default:
      return Errorf("keyring: %s", job.errorString().toStdString());
  }
}

class KeychainSecretStore : public SecretStore {
 public:
  explicit KeychainSecretStore(std::string service) : service_(QString::fromStdString(service)) {}

  Result<std::optional<std::string>> Read(const std::string& key) override {
    if (!QCoreApplication::instance()) return ErrNoKeyring;
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(QString::fromStdString(key));
    runJob(job);
    if (job.error() == QKeychain::EntryNotFound) return std::optional<std::string>();
    if (Error err = jobError(job)) return err;
    return std::optional<std::string>(job.textData().toStdString());
  }

  Error Write(const std::string& key, const std::string& value) override {
    if (!QCoreApplication::instance()) return ErrNoKeyring;
    QKeychain::WritePasswordJob job(service_);
    job.setKey(QString::fromStdString(key));
    job.setTextData(QString::fromStdString(value));
    runJob(job);
    return jobError(job);
  }

  Error Remove(const std::string& key) override {
    if (!QCoreApplication::instance()) return ErrNoKeyring;
    QKeychain::DeletePasswordJob job(service_);
    job.setKey(QString::fromStdString(key));
    runJob(job);
    if (job.error() == QKeychain::EntryNotFound) return {};
    return jobError(job);
  }

 private:
  QString service_;
};

}  // namespace

std::shared_ptr<SecretStore> NewKeychainSecretStore(std::string service) {
  return std::make_shared<KeychainSecretStore>(std::move(service));
}

}  // namespace vozo::plugin
