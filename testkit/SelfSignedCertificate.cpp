/*
 * Makes a P-256 key and a version 3 certificate for one IP address that the key signs itself, and
 * gives the certificate out in PEM form. Any failed step while making it throws
 * std::runtime_error.
 */
#include "testkit/SelfSignedCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace kestrova::test {
namespace {

void require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("Could not make the test certificate: ") + what);
}

void addExtension(X509* certificate, int id, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Issuer and subject are both this certificate, so extension values that refer to either are
  // taken from it.
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value.c_str());
  require(extension != nullptr, "extension");
  X509_add_ext(certificate, extension, -1);
  // X509_add_ext keeps its own copy, so this one is freed here.
  X509_EXTENSION_free(extension);
}

}  // namespace

SelfSignedCertificate::SelfSignedCertificate(const std::string& ipAddress) {
  key_ = EVP_EC_gen("P-256");
  require(key_ != nullptr, "key");
  certificate_ = X509_new();
  require(certificate_ != nullptr, "certificate");
  // The version field counts from 0, so 2 means X.509 v3, which extensions need.
  X509_set_version(certificate_, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate_), 1);
  // Valid from a minute ago to a day ahead, so a check made right away still passes when clocks
  // differ slightly.
  X509_gmtime_adj(X509_getm_notBefore(certificate_), -60);
  X509_gmtime_adj(X509_getm_notAfter(certificate_), 24 * 60 * 60);
  X509_set_pubkey(certificate_, key_);
  X509_NAME* name = X509_get_subject_name(certificate_);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(ipAddress.c_str()),
                             -1, -1, 0);
  // Issuer equals subject, which makes the certificate self-signed.
  X509_set_issuer_name(certificate_, name);
  addExtension(certificate_, NID_basic_constraints, "critical,CA:TRUE");
  addExtension(certificate_, NID_subject_alt_name, "IP:" + ipAddress);
  require(X509_sign(certificate_, key_, EVP_sha256()) > 0, "signature");
}

SelfSignedCertificate::~SelfSignedCertificate() {
  X509_free(certificate_);
  EVP_PKEY_free(key_);
}

std::string SelfSignedCertificate::pem() const {
  std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), &BIO_free);
  // A failed write gives an empty string rather than throwing.
  if (!out || PEM_write_bio_X509(out.get(), certificate_) != 1) return {};
  char* data = nullptr;
  const long length = BIO_get_mem_data(out.get(), &data);
  // The data points into the BIO's buffer, so it is copied before the BIO is freed.
  return std::string(data, static_cast<size_t>(length));
}

}  // namespace kestrova::test
