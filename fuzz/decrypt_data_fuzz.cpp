// decryptData in both modes with fixed keys. The first byte chooses the mode and, for the
// certificate-encrypted mode, whether the rest is DER to be armoured (which reaches the PKCS#7 reader
// at once) or the armour text itself. Only the documented records may leave, and a result is never
// empty nor longer than what it came from.
#include "e2eCrypto/base64.h"
#include "e2eCrypto/decryption.h"
#include "e2eCrypto/envelope_format.h"
#include "e2eCrypto/error_records.h"

#include <cstdint>
#include <cstdlib>

namespace {

// A throw-away 1024-bit key made for this target; the seed envelopes are made for it.
const char* const fixedKey =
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
constexpr const char* fixedPassPhrase = "fuzz pass phrase";

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::string armoured(std::string_view der) {
    return std::string(envelope::pkcs7Begin) + "\r\n" + encodeBase64(der) + std::string(envelope::pkcs7End) + "\r\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t choice = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool privateKey = (choice & 1) != 0;
    const std::string input = privateKey && (choice & 2) != 0 ? armoured(rest) : std::string(rest);
    std::string output = "before";
    try {
        if (privateKey) {
            decryptData(input, output, SecretString(fixedKey), SecretString(), PrivateKeyMode, supportedKeyFormat);
        } else {
            decryptData(input, output, SecretString(fixedPassPhrase), SecretString(), PassPhraseMode,
                        supportedKeyFormat);
        }
        check(!output.empty() && output.size() <= input.size());
    } catch (const errorDef::error_message& error) {
        check(!error.message.empty() && output == "before");
    } catch (const e2eError::error_message& error) {
        check(!error.message.empty() && output == "before");
    }
    return 0;
}
