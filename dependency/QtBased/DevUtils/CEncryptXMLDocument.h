// CEncryptXMLDocument: an XML document whose file is stored enciphered with
// a password (DES, or triple DES for a password of 24 bytes or more; see
// DesEncrypt.h). An empty password turns encryption off: the file is plain
// XML.
//
// File format: the plain XML file exactly as CXMLDocument writes it,
// followed by 1 to 8 zero bytes up to the next multiple of 8, enciphered
// block by block (ECB) with the password's UTF-8 bytes as the key. No
// header: an n-byte text gives an (n / 8 + 1) * 8-byte file.
//
// Neither LoadFile nor SaveFile throws; failures are recorded in the calling
// thread's error object. One thread at a time.
#pragma once

#include "CXMLDocument.h"

class CEncryptXMLDocument : public CXMLDocument {
public:
    explicit CEncryptXMLDocument(const QString& password);
    ~CEncryptXMLDocument() override;

    // Deciphers the file and parses it. When that fails (a plain file, a
    // wrong password, a damaged file), the file is loaded as plain XML and
    // that load gives the answer; the failure of the enciphered attempt stays
    // recorded. A wrong password thus leaves the document empty and answers
    // false.
    bool LoadFile(const QString& path) override;
    // SaveFileEx(path, true).
    bool SaveFile(const QString& path) override;
    // With encrypt and a password: writes the enciphered file; when that
    // fails, answers false with the failure recorded and never falls back to
    // writing the content as plain text. Otherwise the plain file.
    bool SaveFileEx(const QString& path, bool encrypt);
    // Always the plain file.
    bool SavePlainFile(const QString& path);

private:
    // The bytes CXMLDocument::SaveFile would write.
    std::string plainText();

    QString m_password;
};
