// A throwaway certificate authority made when a test process first needs
// one, and server certificates it signs. Nothing is written to disk.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace vozo::testkit {

struct X509Deleter {
  void operator()(X509* x) const { X509_free(x); }
};
struct PkeyDeleter {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, X509Deleter>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

// The PEM text of this process's test authority; clients trust it when the
// loopback network is in place.
const std::string& TestCaPem();

struct ServerIdentity {
  X509Ptr cert;
  PkeyPtr key;
};

// A certificate for `hosts` (DNS names; "*.example.com" allowed) and for
// 127.0.0.1 and localhost, signed by the test authority.
ServerIdentity IssueServerIdentity(const std::vector<std::string>& hosts);

}  // namespace vozo::testkit
