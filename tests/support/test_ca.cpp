/*
 * Builds, in memory, a self-signed P-256 test authority and the server certificates it signs. The
 * authority is made on first use and kept for the life of the process; each server identity gets a
 * fresh key, its own serial and the requested host names. OpenSSL failures that are checked
 * surface as std::runtime_error.
 */
#include "support/test_ca.h"

#include <mutex>
#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

namespace vozo::testkit {
namespace {

struct Authority {
  X509Ptr cert;
  PkeyPtr key;
  std::string pem;
};

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test CA: ") + what);
}

PkeyPtr NewKey() {
  PkeyPtr key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key generation");
  return key;
}

// The context lets computed values such as "hash" and "keyid" read the subject's and issuer's
// certificates, so the key must be set on `cert` beforehand. X509_add_ext stores a copy, hence the
// free.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  Check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

X509Ptr NewCert(EVP_PKEY* key, const char* commonName, long serial) {
  X509Ptr cert(X509_new());
  Check(cert != nullptr, "certificate");
  // The field counts from zero, so 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  return cert;
}

// A function-local static is initialised once even with concurrent callers; if building throws,
// the next call tries again.
const Authority& TheAuthority() {
  static const Authority authority = [] {
    Authority a;
    a.key = NewKey();
    a.cert = NewCert(a.key.get(), "Vozo Loopback Test CA", 1);
    X509_set_issuer_name(a.cert.get(), X509_get_subject_name(a.cert.get()));
    AddExtension(a.cert.get(), a.cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(a.cert.get(), a.cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // Server certificates ask for "keyid:always", which takes this identifier from the authority.
    // Extensions must precede signing, since the signature covers them.
    AddExtension(a.cert.get(), a.cert.get(), NID_subject_key_identifier, "hash");
    Check(X509_sign(a.cert.get(), a.key.get(), EVP_sha256()) > 0, "signing");
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_X509(bio.get(), a.cert.get());
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    // Copies the text out, as `data` points into memory the BIO frees.
    a.pem.assign(data, static_cast<size_t>(n));
    return a;
  }();
  return authority;
}

}  // namespace

const std::string& TestCaPem() { return TheAuthority().pem; }

ServerIdentity IssueServerIdentity(const std::vector<std::string>& hosts) {
  static std::mutex mu;
  static long serial = 1;
  const Authority& ca = TheAuthority();
  ServerIdentity id;
  id.key = NewKey();
  std::lock_guard lock(mu);
  // The authority has serial 1, so the first server gets 2. The lock keeps serials distinct across
  // threads.
  id.cert = NewCert(id.key.get(), "loopback", ++serial);
  X509_set_issuer_name(id.cert.get(), X509_get_subject_name(ca.cert.get()));
  std::string names = "DNS:localhost,IP:127.0.0.1";
  for (const std::string& h : hosts) names += ",DNS:" + h;
  AddExtension(id.cert.get(), ca.cert.get(), NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(id.cert.get(), ca.cert.get(), NID_key_usage, "critical,digitalSignature");
  AddExtension(id.cert.get(), ca.cert.get(), NID_ext_key_usage, "serverAuth");
  AddExtension(id.cert.get(), ca.cert.get(), NID_subject_alt_name, names);
  AddExtension(id.cert.get(), ca.cert.get(), NID_authority_key_identifier, "keyid:always");
  Check(X509_sign(id.cert.get(), ca.key.get(), EVP_sha256()) > 0, "signing");
  return id;
}

}  // namespace vozo::testkit
