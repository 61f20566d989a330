#pragma once
// A throw-away 1024-bit RSA key shared by the fuzz targets that open certificate-encrypted layers;
// their seed envelopes are made for it, so the fuzzer gets past the key and into the content.
#include "e2eCrypto/openssl_handles.h"

#include <openssl/pem.h>

#include <cstdlib>

namespace fuzzkey {
inline constexpr const char* fixedKeyPem =
    "-----BEGIN RSA PRIVATE KEY-----\n"
    "MIICXAIBAAKBgQDZ2hFQe94lFso9pyEoBaq/YQw1XOaVMtyNQ6VmyFt9i+1r5jJj\n"
    "c5vVWGinM9pQax0IsCbKZE3ykSLBT2AaTifrSZGVIpnsLgxONAVU80fuILWoVIoG\n"
    "/FnWVMuu67wLCuiAVo4jg5oK0mL30cMB7TRlMllMaYRepb2ty/uqxzE91QIDAQAB\n"
    "AoGATaJrxy3NVZRQkDYOF9AlMDxqeF3aAlN0y5bOy9kc2ZnTCz+mt1BMuXPfH67X\n"
    "3w688wqrWDb0nDvikdcynU065fMcoTMve0SxNMb+87vVame55B/qBJC0n1hw/MpX\n"
    "fCzNcXT9lNxyAGKmtxG2HbsymMsCVVysm/in1ZlBcVda9CUCQQDx9zO92VdUrKCB\n"
    "r1cTdSSSJbHzAVpTNputyKjtMHojwJn/rkrMkbTdHVXN5iuDZgJMYEyRxw7b+hsk\n"
    "IjLwB1IfAkEA5nzQhU+IeNJk0CR7kb6o7HbRpuf0kcyO1YcXzYBkDqzjx9czIk/T\n"
    "r/wea6yzrHU9E0vJH8Qk+HjTSD64u7l5iwJBANN1UDioClQrkRIE5DpS86TtYHiY\n"
    "RBHY9XCInmi7JuK73Vm/PgtNgxyCGIyajIiGy5dnyULVDb1c8/8+C/oMy80CQFj2\n"
    "tEXAfRylmOP+MPQAc5NSCXoy7eOY4Ujp6/YWKIjBkun/1mzYAw1acyN8dZ2LYxef\n"
    "mPH584s0l9i63PMYlCECQAVLUWsBeH2sBXoy9hWRTXi5qR8ldI2T570L8d/ksHrZ\n"
    "+hFOlPlckO0dH9PWjdoEU2k0FUmURDoRoJ/3VWqtYAg=\n"
    "-----END RSA PRIVATE KEY-----\n";

// The key, read once.
inline EVP_PKEY& fixedKey() {
    static EVP_PKEY* const key = [] {
        const BioPtr source(BIO_new_mem_buf(fixedKeyPem, -1));
        EVP_PKEY* read = PEM_read_bio_PrivateKey(source.get(), nullptr, nullptr, const_cast<char*>(""));
        if (read == nullptr) {
            std::abort();
        }
        return read;
    }();
    return *key;
}
} // namespace fuzzkey
