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
        ASSERT_EQ(BN_bn2binpad(component(key, names[i]).get(), reinterpret_cast<unsigned char*>(bigEndian.data()),
                               static_cast<int>(full)),
                  static_cast<int>(full));
        std::reverse(bigEndian.begin(), bigEndian.end());
        EXPECT_EQ(blob.str().substr(offsets[i], full), bigEndian) << names[i];
    }
}

TEST_P(BlobRoundTrip, BecomesAnEncryptedPemKeyWithEveryComponentIntact) {
    const EVP_PKEY& original = *testdoc::testKey(7, GetParam());
    const SecretString pem = privateKeyBlobToPem(privateKeyBlobFromKey(original).view(), SecretString(passPhrase));
    EXPECT_EQ(pem.str().rfind("-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: DES-EDE3-CBC,", 0), 0u);
    const EvpPkeyPtr read = readPem(pem, passPhrase);
    ASSERT_TRUE(read);
    for (const char* name : componentNames) {
        EXPECT_EQ(BN_cmp(component(*read, name).get(), component(original, name).get()), 0) << name;
    }
    EXPECT_FALSE(readPem(pem, "Rw4pQz^(8m!1235"));
}

TEST_P(BlobRoundTrip, OpensADocumentMadeForTheKey) {
    testdoc::CertificateSpec spec;
    spec.keyIndex = 7;
    spec.keyBits = GetParam();
    const testdoc::Identity user = testdoc::makeIdentity(spec);
    const SecretString pem = privateKeyBlobToPem(privateKeyBlobFromKey(*user.key).view(), SecretString(passPhrase));
    std::string output;
    decryptData(testdoc::armour(testdoc::envelopedDataDer("via the blob", {user.certificate.get()})), output, pem,
                SecretString(passPhrase), PrivateKeyMode, supportedKeyFormat);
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
