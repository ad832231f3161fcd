#include "CEncryptXMLDocument.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QFile>

#include "BaseException.h"
#include "DesEncrypt.h"
#include "tarvo_base_streams.h"

namespace {

constexpr size_t kBlock = 8;

// The whole file at path.
std::string readWhole(const std::string& path) {
    TarvoBased::CFileStream file(path, 0);
    const int64_t size = file.GetSize();
    if (size < 0) {
        TARVO_THROW_LAST_ERROR("Can't GetSize");
    }
    if (size > INT32_MAX) {
        TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
    }
    std::string bytes(size_t(size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const int32_t got = file.Read(&bytes[done], uint32_t(bytes.size() - done));
        if (got <= 0) {
            TARVO_THROW_LAST_ERROR("Can't Read");
        }
        done += size_t(got);
    }
    return bytes;
}

// The deciphered text of a file of fileSize bytes: it must end with 1 to 8
// zero bytes inside the file's length and hold no other zero byte, which a
// wrong password or a plain file practically never gives.
std::string checkedText(const TarvoBased::res_keeper& output, size_t fileSize) {
    const char* bytes = static_cast<const char*>(output.data);
    if (!bytes || fileSize == 0 || fileSize % kBlock != 0 || size_t(output.size) < fileSize) {
        TARVO_THROW(ERR_BAD_FORMAT, "Encrypted XML is bad format");
    }
    const size_t length = strnlen(bytes, fileSize);
    if (length == fileSize || fileSize - length > kBlock) {
        TARVO_THROW(ERR_BAD_FORMAT, "Encrypted XML is bad format");
    }
    for (size_t i = length; i < fileSize; ++i) {
        if (bytes[i] != '\0') {
            TARVO_THROW(ERR_BAD_FORMAT, "Encrypted XML is bad format");
        }
    }
    return std::string(bytes, length);
}

}  // namespace

CEncryptXMLDocument::CEncryptXMLDocument(const QString& password) : m_password(password) {}

CEncryptXMLDocument::~CEncryptXMLDocument() = default;

bool CEncryptXMLDocument::LoadFile(const QString& path) {
    if (m_password.isEmpty()) {
        return CXMLDocument::LoadFile(path);
    }
    const bool loaded = TARVO_BOUNDARY_VOID([&] {
        const std::string cipher = readWhole(QFile::encodeName(path).toStdString());
        DesEncrypt des;
        des.SetKey(m_password.toUtf8().toStdString());
        if (!des.Decrypt(cipher.data(), static_cast<int>(cipher.size()))) {
            TARVO_THROW_LAST_ERROR("Can't Decrypt");
        }
        const std::string text = checkedText(des.GetOutput(), cipher.size());
        Parse(text.c_str());
        if (!m_document.RootElement()) {
            m_document.Clear();
            TARVO_THROW(ERR_BAD_FORMAT, "Encrypted XML is bad format");
        }
    });
    if (loaded) {
        return true;
    }
    const CBaseException failure(GetTarvoException());
    const bool plain = CXMLDocument::LoadFile(path);
    GetTarvoException()->Assign(&failure);
    return plain;
}

bool CEncryptXMLDocument::SaveFile(const QString& path) {
    return SaveFileEx(path, true);
}

bool CEncryptXMLDocument::SavePlainFile(const QString& path) {
    return SaveFileEx(path, false);
}

std::string CEncryptXMLDocument::plainText() {
    GetRoot();
    char* buffer = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&buffer, &size);
    if (!memory) {
        TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
    }
    const bool printed = m_document.SaveFile(memory);
    const bool closed = std::fclose(memory) == 0;
    std::string text;
    if (printed && closed && buffer) {
        text.assign(buffer, size);
    }
    std::free(buffer);
    if (!printed || !closed) {
        TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
    }
    return text;
}

bool CEncryptXMLDocument::SaveFileEx(const QString& path, bool encrypt) {
    if (m_password.isEmpty() || !encrypt) {
        return CXMLDocument::SaveFile(path);
    }
    // The plain text never touches the disk: it is printed to memory as the
    // base document would print it to its file.
    return TARVO_BOUNDARY_VOID([&] {
        const std::string text = TARVO_WRAP_FOREIGN([&] { return plainText(); });
        if (text.size() > size_t(INT32_MAX) - kBlock) {
            TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
        }
        DesEncrypt des;
        des.SetKey(m_password.toUtf8().toStdString());
        if (!des.Encrypt(text.data(), static_cast<int>(text.size()))) {
            TARVO_THROW_LAST_ERROR("Can't Encrypt");
        }
        const TarvoBased::res_keeper& output = des.GetOutput();
        TarvoBased::CFileStream file(QFile::encodeName(path).toStdString(), 0xFFFF);
        if (file.Write(output.data, uint32_t(output.size)) != output.size) {
            TARVO_THROW_LAST_ERROR("Can't Write");
        }
    });
}
