/*
 * Builds the packages the install tests serve: build_archive zips the product's executable with a
 * small data folder, and package_for describes any archive bytes by their SHA-256 digest, their
 * size and a /v2/packages URL ending in that digest.
 */
#include "body_streams.h"

#include "install/archive.h"
#include "test_service.h"
#include "zip_writer.h"

namespace vantorel::testing {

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
