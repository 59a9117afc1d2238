#include "body_streams.h"

#include <openssl/evp.h>

#include "install/archive.h"
#include "zip_writer.h"

namespace vantorel::testing {

std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 0xF]);
  }
  return out;
}

Package package_for(const std::string& archive, const std::string& product, const std::string& version) {
  Package p;
  p.product = product;
  p.platform = "windows";
  p.architecture = "x64";
  p.version = version;
  p.sha256 = sha256_hex(archive);
  p.size = archive.size();
  p.url = "/v2/packages/" + product + "/windows/" + p.sha256;
  p.filename = product + "-" + version + ".zip";
  return p;
}

std::string build_archive(const std::string& product, const std::string& extra) {
  return make_zip({ZipEntry::file(*executable_name(product), windows_executable(100)), ZipEntry::folder("data/"),
                   ZipEntry::file("data/readme.txt", extra)});
}

}  // namespace vantorel::testing
