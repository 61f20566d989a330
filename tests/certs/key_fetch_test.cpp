#include "certs/key_store.h"
#include "certs/private_key_blob.h"
#include "e2eCrypto/base64.h"
#include "e2eCrypto/error_records.h"
#include "support/document_writer.h"

#include <gtest/gtest.h>

namespace {

// A store that hands out a fixed blob and remembers what it was asked for.
class FixedBlobStore : public KeyStore {
public:
    explicit FixedBlobStore(SecretString blob) : blob_(std::move(blob)) {}
    SecretString exportPrivateKeyBlob(const std::string& certificateDer, const std::string& name) override {
        askedDer = certificateDer;
        askedName = name;
        return blob_;
    }
    std::string askedDer;
    std::string askedName;

private:
    SecretString blob_;
};

testdoc::Identity user() {
    testdoc::CertificateOptions options;
    options.subject = "/C=US/O=Acme Ltd/CN=Key Fetch User/emailAddress=user@example.com";
    options.keyIndex = 8;
    options.keyBits = 1024;
    return testdoc::makeIdentity(options);
}

TEST(FetchDecryptionKey, AsksTheStoreForTheCertificateByItsCommonName) {
    const testdoc::Identity identity = user();
    FixedBlobStore store(privateKeyBlobFromKey(*identity.key));
    const std::string der = testdoc::certificateDer(identity.certificate.get());
    const SecretString pem = fetchDecryptionKey(encodeBase64(der), SecretString("transient"), store);
    EXPECT_EQ(store.askedDer, der);
    EXPECT_EQ(store.askedName, "Key Fetch User");
    EXPECT_EQ(pem.str().rfind("-----BEGIN RSA PRIVATE KEY-----", 0), 0u);
}

TEST(FetchDecryptionKey, ReportsABlobThatMakesNoKey) {
    const testdoc::Identity identity = user();
    const std::string text = encodeBase64(testdoc::certificateDer(identity.certificate.get()));
    for (const SecretString& blob : {SecretString(""), SecretString(std::string(596, '\0'))}) {
        FixedBlobStore store(blob);
        try {
            fetchDecryptionKey(text, SecretString("transient"), store);
            ADD_FAILURE() << "no exception";
        } catch (const errorDef::error_message& error) {
            EXPECT_EQ(error.message, "CAPI conversion failed");
        }
    }
}

TEST(FetchDecryptionKey, PassesTheDecoderErrorThrough) {
    FixedBlobStore store(SecretString{});
    try {
        fetchDecryptionKey("not*base64", SecretString("transient"), store);
        ADD_FAILURE() << "no exception";
    } catch (const errorDef::error_message& error) {
        EXPECT_EQ(error.message, "Error in decoding. Format is invalid");
    }
    EXPECT_TRUE(store.askedDer.empty());
}

} // namespace
