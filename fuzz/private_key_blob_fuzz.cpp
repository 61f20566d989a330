// The PRIVATEKEYBLOB reader on arbitrary bytes: it must never read past the blob, and what it
// makes is either nothing or an encrypted PEM key that reads back under the same pass phrase.
#include "certs/private_key_blob.h"
#include "fuzz_support.h"

#include <openssl/pem.h>

#include <cstdint>

namespace {

constexpr const char* passPhrase = "Rw4pQz^(8m!4242";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SecretString pem = privateKeyBlobToPem(std::string_view(reinterpret_cast<const char*>(data), size),
                                                 SecretString(passPhrase));
    if (pem.empty()) {
        return 0;
    }
    check(pem.str().rfind("-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n", 0) == 0);
    const BioPtr source(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    const EvpPkeyPtr key(
        PEM_read_bio_PrivateKey(source.get(), nullptr, nullptr, const_cast<char*>(passPhrase)));
    check(key != nullptr && EVP_PKEY_get_base_id(key.get()) == EVP_PKEY_RSA);
    return 0;
}
