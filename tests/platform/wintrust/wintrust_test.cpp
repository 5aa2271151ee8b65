// Detached Ed25519 signatures stand in for code signing.
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/wintrust/wintrust.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace wintrust;
// The first key is the signer whose public half is configured. The second makes signatures that
// are well formed but come from somebody else.
const Text kPrivate = "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb";
const Text kOtherPrivate = "c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7";

TEST(WinTrust, SignedFileIsTrustedAndNamesItsPublisher) {
    auto dir = std::filesystem::temp_directory_path() / ("wintrust_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const Text file = files::from_native((dir / "prog").string());
    // The literal is split because a hex escape takes in all hex digits that follow, and the E of
    // "ELF" is one.
    const ByteSet data = to_bytes("\x7f"
                                  "ELF program bytes");
    files::write_file(file, data);
    const Text key = public_key_of(kPrivate);
    ASSERT_EQ(key.size(), 64u);
    // The file exists and the key is good, but no .sig file has been written yet.
    EXPECT_EQ(WinVerifyTrust(file, key), TRUST_E_NOSIGNATURE);
    files::write_file(file + ".sig", signature_file_text(data, "墨舟软件"_gbk, kPrivate));
    Text publisher;
    EXPECT_EQ(WinVerifyTrust(file, key, &publisher), ERROR_SUCCESS);
    EXPECT_EQ(publisher, "墨舟软件"_gbk);

    // The publisher's name is covered by the signature. "publisher=p\n" is 12 characters, so
    // substr(12) drops that line, and the case puts "publisher=q\n" before the unchanged rest,
    // which must then fail like altered data.
    struct Case {
        const char* what;
        Text key;
        std::string sig;
        ByteSet file;
        LONG result;
    } cases[] = {
        {"no key configured", "", signature_file_text(data, "p", kPrivate), data, TRUST_E_PROVIDER_UNKNOWN},
        {"malformed key", "12ab", signature_file_text(data, "p", kPrivate), data, TRUST_E_PROVIDER_UNKNOWN},
        {"another signer", key, signature_file_text(data, "p", kOtherPrivate), data, TRUST_E_BAD_DIGEST},
        {"changed file", key, signature_file_text(data, "p", kPrivate), to_bytes("other"),
         TRUST_E_BAD_DIGEST},
        {"publisher line changed", key, "publisher=q\n" + signature_file_text(data, "p", kPrivate).substr(12),
         data, TRUST_E_BAD_DIGEST},
        {"no signature line", key, "publisher=p\n", data, TRUST_E_NOSIGNATURE},
    };
    for (auto& c : cases) {
        // Both files are written anew for each case, so a changed file or signature does not carry
        // over into the next.
        files::write_file(file, c.file);
        files::write_file(file + ".sig", c.sig);
        EXPECT_EQ(WinVerifyTrust(file, c.key), c.result) << c.what;
    }
    // A file that does not exist has its own result, distinct from one that is merely unsigned.
    EXPECT_EQ(WinVerifyTrust(file + "-missing", key), TRUST_E_SUBJECT_FORM_UNKNOWN);
    std::filesystem::remove_all(dir);
}

} // namespace
