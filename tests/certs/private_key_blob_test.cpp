#include "certs/private_key_blob.h"

#include "e2eCrypto/decryption.h"
#include "support/document_writer.h"

#include <gtest/gtest.h>

#include <openssl/core_names.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr const char* passPhrase = "Rw4pQz^(8m!1234";

const char* const componentNames[] = {OSSL_PKEY_PARAM_RSA_N,         OSSL_PKEY_PARAM_RSA_E,
                                      OSSL_PKEY_PARAM_RSA_D,         OSSL_PKEY_PARAM_RSA_FACTOR1,
                                      OSSL_PKEY_PARAM_RSA_FACTOR2,   OSSL_PKEY_PARAM_RSA_EXPONENT1,
                                      OSSL_PKEY_PARAM_RSA_EXPONENT2, OSSL_PKEY_PARAM_RSA_COEFFICIENT1};

BignumPtr component(const EVP_PKEY& key, const char* name) {
    BIGNUM* number = nullptr;
    EXPECT_EQ(EVP_PKEY_get_bn_param(&key, name, &number), 1) << name;
    return BignumPtr(number);
}

EvpPkeyPtr readPem(const SecretString& pem, const char* password) {
    const BioPtr source(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return EvpPkeyPtr(PEM_read_bio_PrivateKey(source.get(), nullptr, nullptr, const_cast<char*>(password)));
}

std::string blobWithBitLength(std::uint32_t bitLength, std::size_t size) {
    std::string blob(size, '\x01');
    for (int i = 0; i < 4; ++i) {
        blob[12 + i] = static_cast<char>((bitLength >> (8 * i)) & 0xFF);
    }
    return blob;
}

class BlobRoundTrip : public testing::TestWithParam<int> {};

TEST_P(BlobRoundTrip, LaysOutEveryComponentLittleEndian) {
    const int bits = GetParam();
    const EVP_PKEY& key = *testdoc::testKey(7, bits);
    const SecretString blob = privateKeyBlobFromKey(key);
    const std::size_t full = bits / 8;
    const std::size_t half = bits / 16;
    ASSERT_EQ(blob.size(), 20 + 2 * full + 5 * half); // 596 bytes for 1024 bits
    EXPECT_EQ(blob.str().substr(0, 12), std::string("\x07\x02\x00\x00\x00\xA4\x00\x00RSA2", 12));
    const std::size_t offsets[] = {20, 20 + full + 5 * half};
    const char* names[] = {OSSL_PKEY_PARAM_RSA_N, OSSL_PKEY_PARAM_RSA_D};
    for (int i = 0; i < 2; ++i) {
        std::string bigEndian(full, '\0');
        ASSERT_EQ(BN_bn2binpad(component(key, names[i]).get(),
                               reinterpret_cast<unsigned char*>(bigEndian.data()), static_cast<int>(full)),
                  static_cast<int>(full));
        std::reverse(bigEndian.begin(), bigEndian.end());
        EXPECT_EQ(blob.str().substr(offsets[i], full), bigEndian) << names[i];
    }
}

TEST_P(BlobRoundTrip, BecomesAnEncryptedPemKeyWithEveryComponentIntact) {
    const EVP_PKEY& original = *testdoc::testKey(7, GetParam());
    const SecretString pem =
        privateKeyBlobToPem(privateKeyBlobFromKey(original).view(), SecretString(passPhrase));
    EXPECT_EQ(pem.str().rfind(
                  "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: DES-EDE3-CBC,", 0),
              0u);
    const EvpPkeyPtr read = readPem(pem, passPhrase);
    ASSERT_TRUE(read);
    for (const char* name : componentNames) {
        EXPECT_EQ(BN_cmp(component(*read, name).get(), component(original, name).get()), 0) << name;
    }
    EXPECT_FALSE(readPem(pem, "Rw4pQz^(8m!1235"));
}

TEST_P(BlobRoundTrip, OpensADocumentMadeForTheKey) {
    testdoc::CertificateOptions options;
    options.keyIndex = 7;
    options.keyBits = GetParam();
    const testdoc::Identity user = testdoc::makeIdentity(options);
    const SecretString pem =
        privateKeyBlobToPem(privateKeyBlobFromKey(*user.key).view(), SecretString(passPhrase));
    std::string output;
    decryptData(testdoc::armour(testdoc::envelopedDataDer("via the blob", {user.certificate.get()})), output,
                pem, SecretString(passPhrase), PrivateKeyMode, supportedKeyFormat);
    EXPECT_EQ(output, "via the blob");
}

INSTANTIATE_TEST_SUITE_P(KeySizes, BlobRoundTrip, testing::Values(1024, 2048));

struct BadBlob {
    const char* name;
    std::string blob;
};

class UnusableBlob : public testing::TestWithParam<BadBlob> {};

TEST_P(UnusableBlob, GivesNoPemText) {
    EXPECT_TRUE(privateKeyBlobToPem(GetParam().blob, SecretString(passPhrase)).empty());
}

INSTANTIATE_TEST_SUITE_P(
    PrivateKeyBlob, UnusableBlob,
    testing::Values(BadBlob{"Empty", ""}, BadBlob{"HeaderCut", blobWithBitLength(1024, 19)},
                    BadBlob{"ZeroBitLength", blobWithBitLength(0, 4096)},
                    BadBlob{"OversizedBitLength", blobWithBitLength(16392, 20 + 2 * 2049 + 5 * 1025)},
                    BadBlob{"HugeBitLength", blobWithBitLength(0xFFFFFFF8u, 4096)},
                    BadBlob{"OneByteShort", blobWithBitLength(1024, 595)}),
    [](const testing::TestParamInfo<BadBlob>& info) { return info.param.name; });

// A fixed 512-bit key and its blob worked out by hand: every field at its offset, little-endian.
constexpr const char* fixedKeyPem = "-----BEGIN RSA PRIVATE KEY-----\n"
                                    "MIIBOgIBAAJBAOxip4hWLjqmbwaBhDyH1fuWKgDuatlQISdHIJDXA6QLGj8xmCcV\n"
                                    "ATemlXMECCCfRZ/tkKxhsRYKN+MWUsScR+kCAwEAAQJBAIf71M6cbSm2NuZyOWUs\n"
                                    "6084ul8gyHzNGNVkmHpaBrElyt9wzQqE6/xekQ3BfxSpA7KlSNcOA7vzDWV1FbaQ\n"
                                    "6AECIQD4XXXqrMcTMKhSKzqJFue9c3cYv/Bw/wSmOf9A6DltAQIhAPOm6wJlC1kG\n"
                                    "w/A0wA8Sdk8XFk0kgPwem6GyFztIrhLpAiBLw3btF7fCyt0N89Hvb+VRjZ+PFT4r\n"
                                    "uh+Y9ahADJc4AQIga5ihnVwbx8O6EUBqM/22KzUJzyU4pJ2ropsvsSlmXckCIBuA\n"
                                    "WYaH2ZmhLOEu7jUZXii295YNU55oLoWuPNbLoK+n\n"
                                    "-----END RSA PRIVATE KEY-----\n";

struct BlobField {
    const char* name;
    std::size_t offset;
    const char* hex;
};

std::string fromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

TEST(PrivateKeyBlob, KnownAnswerForAFixedKey) {
    const BlobField fields[] = {
        {"header", 0, "0702000000a40000"},
        {"magic", 8, "52534132"},
        {"bitlen", 12, "00020000"},
        {"pubexp", 16, "01000100"},
        {"modulus", 20,
         "e9479cc45216e3370a16b161ac90ed9f459f2008047395a63701152798313f1a0ba403d7902047272150d96aee002a96fbd"
         "5873c8481066fa63a2e5688a762ec"},
        {"prime1", 84, "016d39e840ff39a604ff70f0bf187773bde716893a2b52a83013c7acea755df8"},
        {"prime2", 116, "e912ae483b17b2a19b1efc80244d16174f76120fc034f0c306590b6502eba6f3"},
        {"exponent1", 148, "0138970c40a8f5981fba2b3e158f9f8d51e56fefd1f30dddcac2b717ed76c34b"},
        {"exponent2", 180, "c95d6629b12f9ba2ab9da43825cf09352bb6fd336a4011bac3c71b5c9da1986b"},
        {"coefficient", 212, "a7afa0cbd63cae852e689e530d96f7b6285e1935ee2ee12ca199d9878659801b"},
        {"privateExponent", 244,
         "01e890b61575650df3bb030ed748a5b203a9147fc10d915efceb840acd70dfca25b1065a7a9864d518cd7cc8205fba384fe"
         "b2c653972e636b6296d9cced4fb87"},
    };
    const BioPtr source(BIO_new_mem_buf(fixedKeyPem, -1));
    const EvpPkeyPtr key(PEM_read_bio_PrivateKey(source.get(), nullptr, nullptr, nullptr));
    ASSERT_NE(key, nullptr);
    const SecretString blob = privateKeyBlobFromKey(*key);
    ASSERT_EQ(blob.size(), 308U);
    std::string expected;
    for (const BlobField& field : fields) {
        ASSERT_EQ(field.offset, expected.size()) << field.name;
        expected += fromHex(field.hex);
        EXPECT_EQ(blob.str().substr(field.offset, std::string_view(field.hex).size() / 2), fromHex(field.hex))
            << field.name;
    }
    const EvpPkeyPtr back = readPem(privateKeyBlobToPem(expected, SecretString(passPhrase)), passPhrase);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(EVP_PKEY_eq(back.get(), key.get()), 1);
}

TEST(PrivateKeyBlob, ReadsOnlyWhatTheBitLengthAnnounces) {
    const SecretString blob = privateKeyBlobFromKey(*testdoc::testKey(7, 1024));
    const std::string longer = blob.str() + "trailing bytes";
    EXPECT_FALSE(privateKeyBlobToPem(longer, SecretString(passPhrase)).empty());
}

TEST(PrivateKeyBlob, NeedsAPassPhrase) {
    const SecretString blob = privateKeyBlobFromKey(*testdoc::testKey(7, 1024));
    EXPECT_TRUE(privateKeyBlobToPem(blob.view(), SecretString()).empty());
}

TEST(PrivateKeyBlob, IsMadeOnlyOfRsaKeys) {
    const EvpPkeyPtr curve(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    ASSERT_TRUE(curve);
    EXPECT_TRUE(privateKeyBlobFromKey(*curve).empty());
}

TEST(LittleEndianToBignum, ReadsTheLastByteAsTheMostSignificant) {
    EXPECT_EQ(BN_get_word(littleEndianToBignum(std::string("\x01\x02\x00", 3)).get()), 0x0201u);
    EXPECT_TRUE(BN_is_zero(littleEndianToBignum("").get()));
}

} // namespace
