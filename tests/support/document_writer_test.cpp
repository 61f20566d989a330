// The test document writer is checked against what OpenSSL itself reads back, so that the other
// suites can trust the documents it makes.
#include "support/document_writer.h"

#include "e2eCrypto/base64.h"
#include "e2eCrypto/envelope_format.h"

#include <openssl/md5.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

namespace {

using namespace testdoc;

const std::string content = "Quarterly figures\r\n\0binary\xff tail";

// A read-only BIO over bytes, which must outlive it: temporaries are refused.
BioPtr bioOf(const std::string& bytes) {
    return BioPtr(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}
BioPtr bioOf(std::string&&) = delete;

std::string drain(BIO* bio) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(length));
}

Pkcs7Ptr parsePkcs7(const std::string& der) {
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    return Pkcs7Ptr(d2i_PKCS7(nullptr, &p, static_cast<long>(der.size())));
}

// PKCS7_verify without chain checks: the signatures and the content digest only.
struct VerifyResult {
    bool ok;
    std::string content;
};
VerifyResult verifySignedLayer(const std::string& layer, const std::string* detachedContent = nullptr,
                               const X509* extraCertificate = nullptr) {
    EXPECT_EQ(classifyEnvelope(layer), EnvelopeKind::Pkcs7);
    const Pkcs7Ptr p7 = parsePkcs7(decodePkcs7Armour(layer, "no begin", "no end"));
    EXPECT_NE(p7, nullptr);
    STACK_OF(X509)* extra = sk_X509_new_null();
    if (extraCertificate != nullptr) {
        sk_X509_push(extra, const_cast<X509*>(extraCertificate));
    }
    BioPtr in = detachedContent != nullptr ? bioOf(*detachedContent) : nullptr;
    BioPtr out(BIO_new(BIO_s_mem()));
    const int result =
        PKCS7_verify(p7.get(), extra, nullptr, in.get(), out.get(), PKCS7_NOVERIFY | PKCS7_BINARY);
    sk_X509_free(extra);
    return {result == 1, drain(out.get())};
}

const Identity& signerIdentity() {
    static const Identity identity = makeIdentity({});
    return identity;
}

const Identity& secondIdentity() {
    static const Identity identity =
        makeIdentity({.subject = "/CN=Second Signer", .serial = 2, .keyIndex = 1});
    return identity;
}

TEST(TestKey, IsCachedPerIndexAndSize) {
    EXPECT_EQ(testKey(0), testKey(0));
    EXPECT_NE(testKey(0), testKey(1));
    EXPECT_NE(testKey(0, 2048), testKey(0, 1024));
    EXPECT_EQ(EVP_PKEY_get_bits(testKey(0, 1024)), 1024);
    EXPECT_EQ(EVP_PKEY_eq(testKey(0), testKey(1)), 0);
}

TEST(MakeIdentity, SelfSignedCertificateCarriesItsOptions) {
    const Identity& identity = signerIdentity();
    X509* certificate = identity.certificate.get();
    char* subject = X509_NAME_oneline(X509_get_subject_name(certificate), nullptr, 0);
    EXPECT_STREQ(subject, "/C=US/O=Acme Ltd/OU=Sales/CN=Test Signer/emailAddress=signer@example.com");
    OPENSSL_free(subject);
    EXPECT_EQ(ASN1_INTEGER_get(X509_get0_serialNumber(certificate)), 1);
    EXPECT_EQ(X509_verify(certificate, identity.key), 1);
    EXPECT_EQ(X509_cmp_current_time(X509_get0_notBefore(certificate)), -1);
    EXPECT_EQ(X509_cmp_current_time(X509_get0_notAfter(certificate)), 1);
    EXPECT_EQ(X509_check_ca(certificate), 0);
}

TEST(MakeIdentity, IssuedCertificateIsSignedByItsCa) {
    const Identity ca = makeIdentity({.subject = "/CN=Test CA", .keyIndex = 2, .isCa = true});
    const Identity issued = makeIdentity({.subject = "/CN=Issued", .serial = 7, .keyIndex = 3}, &ca);
    EXPECT_NE(X509_check_ca(ca.certificate.get()), 0);
    EXPECT_EQ(X509_verify(issued.certificate.get(), ca.key), 1);
    EXPECT_EQ(X509_check_issued(ca.certificate.get(), issued.certificate.get()), X509_V_OK);
}

struct DateCase {
    std::string text;
    int type;
};

class ExplicitDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(ExplicitDate, IsStoredExactlyAsWritten) {
    const Identity identity = makeIdentity({.notBefore = GetParam().text, .notAfter = GetParam().text});
    for (const ASN1_TIME* time :
         {X509_get0_notBefore(identity.certificate.get()), X509_get0_notAfter(identity.certificate.get())}) {
        EXPECT_EQ(ASN1_STRING_type(time), GetParam().type);
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(time)), ASN1_STRING_length(time)),
            GetParam().text);
    }
    // The certificate survives an encode / decode round trip with the odd forms intact.
    const std::string der = certificateDer(identity.certificate.get());
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    const X509Ptr back(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ASN1_STRING_length(X509_get0_notAfter(back.get())), static_cast<int>(GetParam().text.size()));
}

INSTANTIATE_TEST_SUITE_P(Forms, ExplicitDate,
                         ::testing::Values(DateCase{"0312312359Z", V_ASN1_UTCTIME},
                                           DateCase{"200101000000Z", V_ASN1_UTCTIME},
                                           DateCase{"0312312359+0100", V_ASN1_UTCTIME},
                                           DateCase{"20200101000000Z", V_ASN1_GENERALIZEDTIME},
                                           DateCase{"20200101000000.5Z", V_ASN1_GENERALIZEDTIME}));

TEST(MakeIdentity, OffsetDatesUseTheChosenTimeType) {
    for (const bool generalized : {false, true}) {
        const Identity identity = makeIdentity({.generalizedTime = generalized});
        EXPECT_EQ(ASN1_STRING_type(X509_get0_notAfter(identity.certificate.get())),
                  generalized ? V_ASN1_GENERALIZEDTIME : V_ASN1_UTCTIME);
    }
    const Identity expired = makeIdentity({.notBeforeOffset = -10 * 24 * 3600, .notAfterOffset = -24 * 3600});
    EXPECT_EQ(X509_cmp_current_time(X509_get0_notAfter(expired.certificate.get())), -1);
}

TEST(CertificateEncodings, DerAndPemReadBackToTheSameCertificate) {
    const X509* certificate = signerIdentity().certificate.get();
    const std::string der = certificateDer(certificate);
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    const X509Ptr fromDer(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    const std::string pemText = certificatePem(certificate);
    const BioPtr pem = bioOf(pemText);
    const X509Ptr fromPem(PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr));
    ASSERT_NE(fromDer, nullptr);
    ASSERT_NE(fromPem, nullptr);
    EXPECT_EQ(X509_cmp(fromDer.get(), certificate), 0);
    EXPECT_EQ(X509_cmp(fromPem.get(), certificate), 0);
}

TEST(CertificateEncodings, NetscapeFormWrapsHeaderAndCertificate) {
    const X509* certificate = signerIdentity().certificate.get();
    const std::string der = certificateDer(certificate);
    const std::string wrapped = netscapeCertificate(certificate);
    const auto* p = reinterpret_cast<const unsigned char*>(wrapped.data());
    long length = 0;
    int tag = 0;
    int objectClass = 0;
    ASSERT_EQ(ASN1_get_object(&p, &length, &tag, &objectClass, static_cast<long>(wrapped.size())),
              V_ASN1_CONSTRUCTED);
    EXPECT_EQ(tag, V_ASN1_SEQUENCE);
    EXPECT_EQ(length, static_cast<long>(wrapped.size()) -
                          (p - reinterpret_cast<const unsigned char*>(wrapped.data())));
    const unsigned char* inner = p;
    ASSERT_EQ(ASN1_get_object(&p, &length, &tag, &objectClass, length), 0);
    EXPECT_EQ(tag, V_ASN1_OCTET_STRING);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), length), "certificate");
    EXPECT_EQ(wrapped.substr(wrapped.size() - der.size()), der);
    EXPECT_EQ(inner[1], 11);
    EXPECT_NE(netscapeCertificate(certificate, "").find(std::string("\x04\x00", 2)), std::string::npos);
}

TEST(Pkcs12, OpensWithItsPassword) {
    const Identity& identity = signerIdentity();
    for (const std::string password : {"", "s3cret"}) {
        const std::string der = pkcs12(identity, password);
        const auto* p = reinterpret_cast<const unsigned char*>(der.data());
        const Pkcs12Ptr container(d2i_PKCS12(nullptr, &p, static_cast<long>(der.size())));
        ASSERT_NE(container, nullptr);
        EVP_PKEY* key = nullptr;
        X509* certificate = nullptr;
        ASSERT_EQ(PKCS12_parse(container.get(), password.c_str(), &key, &certificate, nullptr), 1)
            << password;
        const EvpPkeyPtr keyHolder(key);
        const X509Ptr certificateHolder(certificate);
        EXPECT_EQ(X509_cmp(certificate, identity.certificate.get()), 0);
        EXPECT_EQ(EVP_PKEY_eq(key, identity.key), 1);
        if (!password.empty()) {
            EXPECT_EQ(PKCS12_verify_mac(container.get(), "wrong", 5), 0);
        }
    }
}

TEST(EncryptedPrivateKeyPem, IsTraditionalTripleDesAndNeedsThePassword) {
    const std::string pem = encryptedPrivateKeyPem(testKey(0), "key pass");
    EXPECT_NE(pem.find("-----BEGIN RSA PRIVATE KEY-----"), std::string::npos);
    EXPECT_NE(pem.find("DEK-Info: DES-EDE3-CBC,"), std::string::npos);
    const BioPtr right = bioOf(pem);
    const EvpPkeyPtr key(
        PEM_read_bio_PrivateKey(right.get(), nullptr, nullptr, const_cast<char*>("key pass")));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(EVP_PKEY_eq(key.get(), testKey(0)), 1);
    const BioPtr wrong = bioOf(pem);
    EXPECT_EQ(EvpPkeyPtr(PEM_read_bio_PrivateKey(wrong.get(), nullptr, nullptr, const_cast<char*>("other"))),
              nullptr);
}

TEST(MakeCrl, ListsTheRevokedSerialsInDerAndPem) {
    const Identity& issuer = signerIdentity();
    for (const bool pem : {false, true}) {
        const std::string bytes = makeCrl(issuer, {.revokedSerials = {5, 3}, .pem = pem});
        const BioPtr bio = bioOf(bytes);
        const X509CrlPtr crl(pem ? PEM_read_bio_X509_CRL(bio.get(), nullptr, nullptr, nullptr)
                                 : d2i_X509_CRL_bio(bio.get(), nullptr));
        ASSERT_NE(crl, nullptr) << pem;
        EXPECT_EQ(X509_CRL_verify(crl.get(), issuer.key), 1);
        EXPECT_EQ(
            X509_NAME_cmp(X509_CRL_get_issuer(crl.get()), X509_get_subject_name(issuer.certificate.get())),
            0);
        STACK_OF(X509_REVOKED)* revoked = X509_CRL_get_REVOKED(crl.get());
        ASSERT_EQ(sk_X509_REVOKED_num(revoked), 2);
        EXPECT_EQ(ASN1_INTEGER_get(X509_REVOKED_get0_serialNumber(sk_X509_REVOKED_value(revoked, 0))), 3);
        EXPECT_EQ(ASN1_INTEGER_get(X509_REVOKED_get0_serialNumber(sk_X509_REVOKED_value(revoked, 1))), 5);
    }
    const std::string empty = makeCrl(issuer, {});
    const BioPtr bio = bioOf(empty);
    const X509CrlPtr crl(d2i_X509_CRL_bio(bio.get(), nullptr));
    ASSERT_NE(crl, nullptr);
    EXPECT_EQ(X509_CRL_get_REVOKED(crl.get()), nullptr);
}

TEST(Armour, EveryLineBreakStyleRoundTrips) {
    const std::string der = signedDataDer(content, signerIdentity());
    for (const std::string_view lineBreak : {"\r\n", "\n", "\r"}) {
        const std::string layer = armour(der, lineBreak);
        EXPECT_EQ(layer.rfind("-----BEGIN PKCS7-----" + std::string(lineBreak), 0), 0u);
        EXPECT_EQ(layer.substr(layer.size() - 19 - lineBreak.size()),
                  "-----END PKCS7-----" + std::string(lineBreak));
        EXPECT_EQ(classifyEnvelope(layer), EnvelopeKind::Pkcs7);
        EXPECT_EQ(decodePkcs7Armour(layer, "", ""), der);
        if (lineBreak != "\r\n") {
            EXPECT_EQ(layer.find("\r\n"), std::string::npos);
        }
    }
}

TEST(SignedLayer, AttachedSignatureVerifiesAndGivesTheContent) {
    const VerifyResult result = verifySignedLayer(signedLayer(content, signerIdentity()));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.content, content);
    const Pkcs7Ptr p7 = parsePkcs7(signedDataDer(content, signerIdentity()));
    PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(PKCS7_get_signer_info(p7.get()), 0);
    EXPECT_EQ(OBJ_obj2nid(signer->digest_alg->algorithm), NID_sha1);
}

TEST(SignedLayer, ChosenDigestIsUsed) {
    const Pkcs7Ptr p7 = parsePkcs7(signedDataDer(content, signerIdentity(), {.digest = EVP_md5()}));
    PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(PKCS7_get_signer_info(p7.get()), 0);
    EXPECT_EQ(OBJ_obj2nid(signer->digest_alg->algorithm), NID_md5);
    EXPECT_TRUE(
        verifySignedLayer(armour(signedDataDer(content, signerIdentity(), {.digest = EVP_md5()}))).ok);
}

TEST(SignedLayer, DetachedSignatureHoldsNoContent) {
    const std::string layer = signedLayer(content, signerIdentity(), {.detached = true});
    EXPECT_EQ(PKCS7_get_detached(parsePkcs7(decodePkcs7Armour(layer, "", "")).get()), 1);
    EXPECT_TRUE(verifySignedLayer(layer, &content).ok);
}

// DER sorts SET OF members; both orders must survive, so one of them is not the sorted one.
TEST(SignedLayer, SeveralSignersAllVerifyInOrder) {
    for (const bool secondFirst : {false, true}) {
        const Identity& first = secondFirst ? secondIdentity() : signerIdentity();
        const Identity& extra = secondFirst ? signerIdentity() : secondIdentity();
        const std::string der = signedDataDer(content, first, {.extraSigners = {&extra}});
        const Pkcs7Ptr p7 = parsePkcs7(der);
        STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(p7.get());
        ASSERT_EQ(sk_PKCS7_SIGNER_INFO_num(signers), 2);
        EXPECT_EQ(ASN1_INTEGER_get(sk_PKCS7_SIGNER_INFO_value(signers, 0)->issuer_and_serial->serial),
                  secondFirst ? 2 : 1);
        EXPECT_EQ(ASN1_INTEGER_get(sk_PKCS7_SIGNER_INFO_value(signers, 1)->issuer_and_serial->serial),
                  secondFirst ? 1 : 2);
        EXPECT_TRUE(verifySignedLayer(armour(der)).ok);
    }
}

TEST(SignedLayer, FaultsMakeVerificationFail) {
    EXPECT_FALSE(verifySignedLayer(signedLayer(content, signerIdentity(), {.tamperAfterSigning = true})).ok);
    EXPECT_FALSE(
        verifySignedLayer(signedLayer(content, signerIdentity(),
                                      {.extraSigners = {&secondIdentity()}, .extraSignersTampered = true}))
            .ok);
    const std::string noCertificate =
        signedLayer(content, signerIdentity(), {.includeSignerCertificate = false});
    EXPECT_FALSE(verifySignedLayer(noCertificate).ok);
    EXPECT_TRUE(verifySignedLayer(noCertificate, nullptr, signerIdentity().certificate.get()).ok);
}

TEST(SignedLayer, TamperedContentDiffersFromTheSignedContent) {
    const Pkcs7Ptr p7 = parsePkcs7(signedDataDer(content, signerIdentity(), {.tamperAfterSigning = true}));
    const ASN1_OCTET_STRING* data = p7->d.sign->contents->d.data;
    const std::string carried(reinterpret_cast<const char*>(ASN1_STRING_get0_data(data)),
                              ASN1_STRING_length(data));
    EXPECT_EQ(carried.size(), content.size());
    EXPECT_NE(carried, content);
}

TEST(SignedLayer, NoSignersAndEmptyContent) {
    const Pkcs7Ptr unsigned7 = parsePkcs7(signedDataDer(content, signerIdentity(), {.noSigners = true}));
    ASSERT_NE(unsigned7, nullptr);
    EXPECT_EQ(sk_PKCS7_SIGNER_INFO_num(PKCS7_get_signer_info(unsigned7.get())), 0);
    EXPECT_EQ(ASN1_STRING_length(unsigned7->d.sign->contents->d.data), static_cast<int>(content.size()));

    const Pkcs7Ptr empty = parsePkcs7(signedDataDer(content, signerIdentity(), {.emptyContent = true}));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(PKCS7_get_detached(empty.get()), 0);
    ASSERT_NE(empty->d.sign->contents->d.data, nullptr);
    EXPECT_EQ(ASN1_STRING_length(empty->d.sign->contents->d.data), 0);
}

std::string decryptEnvelope(const std::string& der, const Identity& recipient) {
    const Pkcs7Ptr p7 = parsePkcs7(der);
    BioPtr out(BIO_new(BIO_s_mem()));
    if (PKCS7_decrypt(p7.get(), recipient.key, recipient.certificate.get(), out.get(), PKCS7_BINARY) != 1) {
        return "<failed>";
    }
    return drain(out.get());
}

int contentCipherNid(const std::string& der) {
    const Pkcs7Ptr p7 = parsePkcs7(der);
    return OBJ_obj2nid(p7->d.enveloped->enc_data->algorithm->algorithm);
}

struct CipherCase {
    ContentCipher cipher;
    int nid;
};

class Envelope : public ::testing::TestWithParam<CipherCase> {};

TEST_P(Envelope, NamesItsCipherAndOpensWithTheRecipientKey) {
    const std::string der =
        envelopedDataDer(content, {signerIdentity().certificate.get()}, GetParam().cipher);
    EXPECT_EQ(contentCipherNid(der), GetParam().nid);
    if (GetParam().cipher != ContentCipher::DesCbc) { // single DES needs the legacy provider to open
        EXPECT_EQ(decryptEnvelope(der, signerIdentity()), content);
    }
}

INSTANTIATE_TEST_SUITE_P(Ciphers, Envelope,
                         ::testing::Values(CipherCase{ContentCipher::DesEde3Cbc, NID_des_ede3_cbc},
                                           CipherCase{ContentCipher::Aes128Cbc, NID_aes_128_cbc},
                                           CipherCase{ContentCipher::Aes192Cbc, NID_aes_192_cbc},
                                           CipherCase{ContentCipher::Aes256Cbc, NID_aes_256_cbc},
                                           CipherCase{ContentCipher::DesCbc, NID_des_cbc}));

TEST(Envelope, RecipientsKeepTheirOrderAndEachCanOpen) {
    for (const bool secondFirst : {false, true}) {
        const X509* first = (secondFirst ? secondIdentity() : signerIdentity()).certificate.get();
        const X509* other = (secondFirst ? signerIdentity() : secondIdentity()).certificate.get();
        const std::string der = envelopedDataDer(content, {first, other});
        const Pkcs7Ptr p7 = parsePkcs7(der);
        STACK_OF(PKCS7_RECIP_INFO)* recipients = p7->d.enveloped->recipientinfo;
        ASSERT_EQ(sk_PKCS7_RECIP_INFO_num(recipients), 2);
        EXPECT_EQ(ASN1_INTEGER_get(sk_PKCS7_RECIP_INFO_value(recipients, 0)->issuer_and_serial->serial),
                  secondFirst ? 2 : 1);
        EXPECT_EQ(ASN1_INTEGER_get(sk_PKCS7_RECIP_INFO_value(recipients, 1)->issuer_and_serial->serial),
                  secondFirst ? 1 : 2);
        EXPECT_EQ(decryptEnvelope(der, signerIdentity()), content);
        EXPECT_EQ(decryptEnvelope(der, secondIdentity()), content);
    }
}

TEST(AsymmetricLayer, CarriesTheCertificateAndAnEnvelopeForIt) {
    const X509* certificate = signerIdentity().certificate.get();
    const std::string layer = asymmetricLayer(content, certificate);
    EXPECT_EQ(classifyEnvelope(layer), EnvelopeKind::Asymmetric);
    const std::size_t certificateEnd = layer.find("@@", envelope::asymmetricMarker.size());
    ASSERT_NE(certificateEnd, std::string::npos);
    const std::string certificateField =
        layer.substr(envelope::asymmetricMarker.size(), certificateEnd - envelope::asymmetricMarker.size());
    EXPECT_EQ(decodeBase64(certificateField), certificateDer(certificate));
    const std::string inner = layer.substr(certificateEnd + 2);
    EXPECT_EQ(classifyEnvelope(inner), EnvelopeKind::Pkcs7);
    EXPECT_EQ(decryptEnvelope(decodePkcs7Armour(inner, "", ""), signerIdentity()), content);

    // Listed recipients replace the certificate's own.
    const std::string other = asymmetricLayer(content, certificate, {secondIdentity().certificate.get()});
    const std::string otherDer = decodePkcs7Armour(other.substr(other.find("@@", 22) + 2), "", "");
    EXPECT_EQ(decryptEnvelope(otherDer, secondIdentity()), content);
    EXPECT_EQ(decryptEnvelope(otherDer, signerIdentity()), "<failed>");
}

// Key and IV derived by hand from MD5, independently of EVP_BytesToKey.
std::string decryptPassPhraseBody(const std::string& ciphertext, const std::string& passPhrase) {
    unsigned char d1[MD5_DIGEST_LENGTH];
    unsigned char d2[MD5_DIGEST_LENGTH];
    EVP_Digest(passPhrase.data(), passPhrase.size(), d1, nullptr, EVP_md5(), nullptr);
    const std::string second = std::string(reinterpret_cast<char*>(d1), sizeof d1) + passPhrase;
    EVP_Digest(second.data(), second.size(), d2, nullptr, EVP_md5(), nullptr);
    unsigned char key[24];
    std::copy(d1, d1 + 16, key);
    std::copy(d2, d2 + 8, key + 16);
    EvpCipherCtxPtr context(EVP_CIPHER_CTX_new());
    EVP_DecryptInit_ex2(context.get(), EVP_des_ede3_cbc(), key, d2 + 8, nullptr);
    std::string out(ciphertext.size() + 8, '\0');
    int written = 0;
    int last = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    EVP_DecryptUpdate(context.get(), o, &written, reinterpret_cast<const unsigned char*>(ciphertext.data()),
                      static_cast<int>(ciphertext.size()));
    if (EVP_DecryptFinal_ex(context.get(), o + written, &last) != 1) {
        return "<bad padding>";
    }
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

TEST(SymmetricLayer, CheckValueAndBodyFollowTheLayout) {
    const std::string layer = symmetricLayer(content, "Open Sesame", "Q1");
    EXPECT_EQ(classifyEnvelope(layer), EnvelopeKind::Symmetric);
    EXPECT_EQ(layer.rfind("-----SYMMETRIC-----Q1|", 0), 0u);
    const SymmetricLayer fields = splitSymmetricLayer(layer);
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>("Open Sesame"), 11, digest);
    EXPECT_EQ(fields.checkField,
              encodeBase64(std::string_view(reinterpret_cast<char*>(digest), sizeof digest)));
    EXPECT_EQ(fields.checkField.size(), 30u);
    EXPECT_EQ(decryptPassPhraseBody(decodeBase64(fields.body), "Open Sesame"), content);
    EXPECT_EQ(decryptPassPhraseBody(decodeBase64(fields.body), "open sesame"), "<bad padding>");
    EXPECT_EQ(passPhraseCiphertext(content, "Open Sesame").size() % 8, 0u);
    EXPECT_EQ(passPhraseCiphertext("", "x").size(), 8u);
}

TEST(SymmetricLayer, CheckValuesDependOnLetterCase) {
    EXPECT_NE(passPhraseCheckValue("secret"), passPhraseCheckValue("Secret"));
}

TEST(SymmetricLayer, PassPhraseWithEmptyCheckValueHasDigestStartingWithZero) {
    const std::string phrase = passPhraseWithEmptyCheckValue();
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(phrase.data()), phrase.size(), digest);
    EXPECT_EQ(digest[0], 0);
    EXPECT_EQ(passPhraseWithEmptyCheckValue(), phrase);
    const std::string layer = symmetricLayer(content, phrase, "");
    EXPECT_EQ(layer.rfind("-----SYMMETRIC-----||", 0), 0u);
    EXPECT_EQ(decryptPassPhraseBody(decodeBase64(splitSymmetricLayer(layer).body), phrase), content);
}

TEST(Nesting, LayersTakeAnyBytesAsContent) {
    const std::string inner = symmetricLayer(content, "pw");
    const std::string middle = asymmetricLayer(inner, signerIdentity().certificate.get());
    const VerifyResult outer = verifySignedLayer(signedLayer(middle, signerIdentity()));
    ASSERT_TRUE(outer.ok);
    ASSERT_EQ(classifyEnvelope(outer.content), EnvelopeKind::Asymmetric);
    const std::string opened = decryptEnvelope(
        decodePkcs7Armour(outer.content.substr(outer.content.find("@@", 22) + 2), "", ""), signerIdentity());
    EXPECT_EQ(opened, inner);
    EXPECT_EQ(classifyEnvelope(opened), EnvelopeKind::Symmetric);
}

} // namespace
