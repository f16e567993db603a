#pragma once

#include <string>

// OpenSSL's types, kept out of the users' includes.
typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace kestrova::test {

// A fresh key and a certificate signed by itself for one IP address (as its
// common name and its subject alternative name), valid for a day. A client
// that trusts `pem()` verifies an https server that presents it, host name
// included, with no check switched off.
class SelfSignedCertificate {
 public:
  explicit SelfSignedCertificate(const std::string& ipAddress = "127.0.0.1");
  ~SelfSignedCertificate();

  SelfSignedCertificate(const SelfSignedCertificate&) = delete;
  SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

  // Owned here; a server that takes them adds its own reference.
  X509* certificate() const { return certificate_; }
  EVP_PKEY* key() const { return key_; }
  // The certificate in PEM form, to trust on the client's side.
  std::string pem() const;

 private:
  X509* certificate_ = nullptr;
  EVP_PKEY* key_ = nullptr;
};

}  // namespace kestrova::test
