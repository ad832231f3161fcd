// The enciphered XML document: file format and length, reload with the right
// password, the plain fall-back on load, and no plain fall-back on save.
#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

#include <QString>

#include "BaseException.h"
#include "CEncryptXMLDocument.h"
#include "CXMLDocument.h"
#include "TestSupport.h"

namespace {

QString qpath(const std::string& path) {
    return QString::fromStdString(path);
}

// The last error is kept outside the documents and outlives the call that recorded it. Releasing
// it before and after each test keeps one test from reading the error of another.
struct EncryptXMLDocumentTest : ::testing::Test {
    void SetUp() override { ReleaseTarvoException(); }
    void TearDown() override { ReleaseTarvoException(); }
    TestSupport::TempDir tmp;
};

// A document whose root holds items with the given text.
template <class Document>
void fill(Document& document, const std::string& text) {
    TiXmlElement* item = new TiXmlElement("item");
    item->SetAttribute("text", text.c_str());
    // The root owns the item from here on.
    document.GetRoot()->LinkEndChild(item);
}

// The text attribute of the root's first item, or "<none>".
std::string firstItem(CXMLDocument& document) {
    TiXmlElement* root = document.GetRoot();
    TiXmlElement* item = root ? root->FirstChildElement("item") : nullptr;
    const char* text = item ? item->Attribute("text") : nullptr;
    return text ? text : "<none>";
}

// The length of the plain file that holds one item with text.
size_t plainLength(const TestSupport::TempDir& tmp, const std::string& text) {
    // Measures a real file instead of adding up lengths by hand, so the tests stay right if the
    // layout of saved files changes.
    CXMLDocument plain;
    fill(plain, text);
    const std::string path = tmp.file("measure.xml");
    plain.SaveFile(qpath(path));
    return TestSupport::readFile(path).size();
}

}  // namespace

TEST_F(EncryptXMLDocumentTest, PlainSavesWriteTheBaseDocumentsBytes) {
    CXMLDocument base;
    fill(base, "content");
    const std::string basePath = tmp.file("base.xml");
    ASSERT_TRUE(base.SaveFile(qpath(basePath)));
    const std::string expected = TestSupport::readFile(basePath);

    // The braces matter: with QString() in their place this line would declare a function instead
    // of an object.
    CEncryptXMLDocument noPassword(QString{});
    fill(noPassword, "content");
    const std::string a = tmp.file("a.xml");
    EXPECT_TRUE(noPassword.SaveFile(qpath(a)));
    EXPECT_EQ(TestSupport::readFile(a), expected);

    CEncryptXMLDocument withPassword(QStringLiteral("secret"));
    fill(withPassword, "content");
    const std::string b = tmp.file("b.xml");
    EXPECT_TRUE(withPassword.SavePlainFile(qpath(b)));
    EXPECT_EQ(TestSupport::readFile(b), expected);
    const std::string c = tmp.file("c.xml");
    // Passing false asks for plain output even though the document has a password, with the same
    // bytes as SavePlainFile.
    EXPECT_TRUE(withPassword.SaveFileEx(qpath(c), false));
    EXPECT_EQ(TestSupport::readFile(c), expected);
}

TEST_F(EncryptXMLDocumentTest, EncipheredFileIsTheTextPaddedToBlocks) {
    // Find texts whose plain files are 100 and 104 bytes long.
    const size_t base = plainLength(tmp, "");
    // Two lengths that are multiples of 8 and two that are not, so both kinds of padding are
    // covered.
    for (size_t length : {size_t(100), size_t(104), size_t(99), size_t(96)}) {
        // The lengths are unsigned, so the subtraction below would wrap round to a huge count if
        // the empty item's file were already longer.
        ASSERT_LT(base, length);
        const std::string text(length - base, 'a');
        // Each letter a takes one byte and needs no escaping, so the file grows by exactly the
        // length of the text.
        ASSERT_EQ(plainLength(tmp, text), length);
        CEncryptXMLDocument document(QStringLiteral("secret"));
        fill(document, text);
        const std::string path = tmp.file("enc.bin");
        ASSERT_TRUE(document.SaveFile(qpath(path)));
        const std::string cipher = TestSupport::readFile(path);
        // There is always padding, from 1 to 8 bytes. 99 and 100 bytes both give 104; 96 is
        // already whole blocks and still gains one, giving 104, and 104 gives 112.
        EXPECT_EQ(cipher.size(), (length / 8 + 1) * 8) << length;
        EXPECT_EQ(cipher.find("<?xml"), std::string::npos);
        EXPECT_EQ(cipher.find(text), std::string::npos);
    }
}

TEST_F(EncryptXMLDocumentTest, ReloadsWithTheSamePassword) {
    // Covers passwords shorter than eight bytes, one with non-ASCII letters, and one of exactly 24
    // bytes, the length that selects triple DES.
    for (const QString& password :
         {QStringLiteral("secret"), QStringLiteral("pässwörd"),
          QStringLiteral("a 24-byte triple key!!!!"), QStringLiteral("x")}) {
        CEncryptXMLDocument saved(password);
        fill(saved, "hidden value");
        const std::string path = tmp.file("doc.enc");
        ASSERT_TRUE(saved.SaveFile(qpath(path))) << password.toStdString();

        CEncryptXMLDocument loaded(password);
        EXPECT_TRUE(loaded.LoadFile(qpath(path))) << password.toStdString();
        EXPECT_EQ(firstItem(loaded), "hidden value");

        // The extra character goes in front because a change after the eighth byte can leave the
        // cipher the same, as PasswordsSharingEightBytesShareTheCipher shows.
        CEncryptXMLDocument wrong(QStringLiteral("?") + password);
        // Both attempts have to fail: deciphering with the wrong password, and then reading the
        // enciphered bytes as plain XML.
        EXPECT_FALSE(wrong.LoadFile(qpath(path))) << password.toStdString();
        EXPECT_NE(GetTarvoException()->GetCode(), 0) << "the failed attempt stays recorded";
        EXPECT_EQ(firstItem(wrong), "<none>");
        // Without this the next round could find the old error and pass its check on it.
        ReleaseTarvoException();
    }
}

TEST_F(EncryptXMLDocumentTest, PasswordsSharingEightBytesShareTheCipher) {
    const std::string a = tmp.file("a.enc");
    const std::string b = tmp.file("b.enc");
    const std::string c = tmp.file("c.enc");
    struct Save {
        QString password;
        std::string path;
    };
    // The first two passwords are 23 bytes long and differ only after the eighth; the third shares
    // those eight bytes but is 24 long. Path and password are the only things that change between
    // the saves.
    for (const Save& save : {Save{QStringLiteral("12345678-first, 23 byte"), a},
                             Save{QStringLiteral("12345678-second 23 byte"), b},
                             Save{QStringLiteral("12345678-a twenty-four!!"), c}}) {
        CEncryptXMLDocument document(save.password);
        fill(document, "same");
        ASSERT_TRUE(document.SaveFile(qpath(save.path)));
    }
    // Below 24 bytes only the first eight count here. The comparison relies on equal key and equal
    // text giving equal bytes.
    EXPECT_EQ(TestSupport::readFile(a), TestSupport::readFile(b));
    EXPECT_NE(TestSupport::readFile(a), TestSupport::readFile(c)) << "24 bytes: triple DES";
}

TEST_F(EncryptXMLDocumentTest, PlainFileLoadsWhenDecipheringFails) {
    CXMLDocument plain;
    fill(plain, "readable");
    const std::string path = tmp.file("plain.xml");
    ASSERT_TRUE(plain.SaveFile(qpath(path)));

    CEncryptXMLDocument document(QStringLiteral("secret"));
    EXPECT_TRUE(document.LoadFile(qpath(path)));
    EXPECT_EQ(firstItem(document), "readable");
    // The load succeeded, yet the failed deciphering stays on record. A caller has to go by the
    // result of LoadFile, not by whether an error is recorded.
    EXPECT_NE(GetTarvoException()->GetCode(), 0);

    // A missing file fails both ways.
    CEncryptXMLDocument none(QStringLiteral("secret"));
    // There is nothing to decipher and nothing to read as plain XML, so the fall-back cannot
    // rescue this load.
    EXPECT_FALSE(none.LoadFile(qpath(tmp.file("missing.xml"))));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_SYSTEM_CALL);
}

TEST_F(EncryptXMLDocumentTest, FailedEncipheredSaveWritesNoPlainText) {
    // The destination cannot be written (a folder stands there): the save
    // fails and reports it; nothing is written in plain text elsewhere.
    const std::string folder = tmp.mkdir("taken.xml");
    CEncryptXMLDocument document(QStringLiteral("secret"));
    fill(document, "confidential");
    EXPECT_FALSE(document.SaveFile(qpath(folder)));
    EXPECT_EQ(GetTarvoException()->GetCode(), ERR_SYSTEM_CALL);
    struct stat info;
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // The folder must still be a folder: the save may not remove or replace what stands at its
    // destination.
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}
