/*
 * Reads, parses and writes XML through TinyXML. A load passes several gates in turn: the file must
 * open, be a regular file and stay within the nesting limit before TinyXML parses it. A failed
 * gate sets the error flag in m_document and a readable clause in m_loadError, then ends the load.
 * Parse applies the same nesting limit to text in memory but throws on failure and leaves
 * m_loadError alone. The iterator at the end only holds pointers into a tree that the document
 * owns.
 */
#include "CXMLDocument.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

#include "BaseException.h"
#include "XmlNesting.h"

namespace {

struct FileCloser {
    void operator()(FILE* file) const {
        if (file) {
            std::fclose(file);
        }
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// A non-zero systemError means the file could not be used at all, so the errno text is logged; 0
// means its content failed, and then TinyXML's row and column are what helps.
void logLoadFailure(const char* where, const QString& path, const TiXmlDocument& document,
                    int systemError) {
    const QByteArray name = QFile::encodeName(path);
    if (systemError != 0) {
        qWarning("%s: %s, filename = %s: %s (%d)", where, document.ErrorDesc(), name.constData(),
                 std::strerror(systemError), systemError);
    } else {
        qWarning("%s: %s, filename = %s, row %d, column %d", where, document.ErrorDesc(),
                 name.constData(), document.ErrorRow(), document.ErrorCol());
    }
}

// True when the rest of file holds nothing but white space (a UTF-8 byte
// order mark at its start included), as TinyXML skips it.
bool onlyWhiteSpace(FILE* file) {
    bool start = true;
    int bom = 0;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        static const int kBom[] = {0xEF, 0xBB, 0xBF};
        // The bytes EF BB BF raise bom from 0 to 3 and are skipped. Testing bom < 3 first keeps
        // the index inside the table once the mark has passed; the same bytes later in the file
        // count as content.
        if (start && bom < 3 && c == kBom[bom]) {
            ++bom;
            continue;
        }
        start = false;
        if (std::isspace(c) == 0) {
            return false;
        }
    }
    return true;
}

// TinyXML's description of a parse error as a clause ("error reading
// Element value at line 3, column 7"): without its closing stop, and
// without a place when TinyXML knows none.
QString parseErrorText(const TiXmlDocument& document) {
    QString text = QString::fromUtf8(document.ErrorDesc()).trimmed();
    while (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    if (!text.isEmpty()) {
        // Lower case lets the clause follow other words in a sentence. The check above it keeps
        // index 0 from being used on an empty string.
        text[0] = text[0].toLower();
    }
    // TinyXML counts rows from 1, so 0 stands for an error without a place.
    if (document.ErrorRow() > 0) {
        text += QStringLiteral(" at line %1, column %2")
                    .arg(document.ErrorRow())
                    .arg(document.ErrorCol());
    }
    return text;
}

}  // namespace

CXMLDocument::CXMLDocument() : m_rootName(QStringLiteral("root")) {}

CXMLDocument::~CXMLDocument() = default;

bool CXMLDocument::LoadFile(const QString& path) {
    // Taken outside the lambda, because inside it Q_FUNC_INFO would name the lambda instead of
    // this method.
    const char* where = Q_FUNC_INFO;
    return TARVO_WRAP_FOREIGN([&]() -> bool {
        const QByteArray name = QFile::encodeName(path);
        m_document.Clear();
        // Clear removes only nodes. TinyXML keeps the first error it is given until it is cleared,
        // so an old one would hide those set below.
        m_document.ClearError();
        // The overload of TinyXML's LoadFile that takes an open stream does not learn the path, so
        // the document's name is set here.
        m_document.SetValue(name.constData());
        m_loadError.clear();
        m_emptyFile = false;

        FilePtr file(std::fopen(name.constData(), "rbe"));
        // errno is saved at once, before a later library call can overwrite it.
        int systemError = file ? 0 : errno;
        struct stat info;
        // On Linux a folder can be opened for reading, so success of fopen is not enough. Asking
        // the open stream rather than the path makes sure the answer concerns the very file that
        // will be read.
        if (file && (::fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))) {
            // TinyXML sizes its buffer from the file's end offset, which a
            // folder or device does not give meaningfully.
            systemError = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
            // With the pointer emptied, a rejected file takes the same branch as one that did not
            // open, with EISDIR or EINVAL in place of fopen's errno.
            file.reset();
        }
        if (!file) {
            m_document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr,
                                TIXML_ENCODING_UNKNOWN);
            m_loadError = QString::fromLocal8Bit(std::strerror(systemError));
            logLoadFailure(where, path, m_document, systemError);
            return false;
        }
        std::string tooDeep;
        if (!xmlnesting::fileWithinDepth(file.get(), &tooDeep)) {
            // TinyXML's recursion would exhaust the stack on such a file:
            // it is refused before TinyXML sees it.
            m_document.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr,
                                TIXML_ENCODING_UNKNOWN);
            m_loadError = QString::fromStdString(tooDeep);
            qWarning("%s: %s, filename = %s", where, tooDeep.c_str(), name.constData());
            return false;
        }
        if (m_document.LoadFile(file.get())) {
            return true;
        }
        if (m_document.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY) {
            // TinyXML says the same of a file of white space and of one
            // whose content holds no "<" where an element could begin.
            std::rewind(file.get());
            m_emptyFile = onlyWhiteSpace(file.get());
            m_loadError = m_emptyFile ? QStringLiteral("the file is empty")
                                      : QStringLiteral("no XML element can be read from it");
        } else {
            m_loadError = parseErrorText(m_document);
        }
        logLoadFailure(where, path, m_document, 0);
        // A half-parsed tree must not pass for the file's content, unless
        // the document asked for what could be read.
        if (!m_keepReadPart) {
            m_document.Clear();
        }
        return false;
    });
}

bool CXMLDocument::SaveFile(const QString& path) {
    const char* where = Q_FUNC_INFO;
    return TARVO_WRAP_FOREIGN([&]() -> bool {
        // Done before the file is opened: if building the root throws, an existing file at path
        // has not been truncated yet.
        GetRoot();
        const QByteArray name = QFile::encodeName(path);
        FilePtr file(std::fopen(name.constData(), "we"));
        if (!file) {
            const int systemError = errno;
            qWarning("%s: cannot create file, filename = %s: %s (%d)", where, name.constData(),
                     std::strerror(systemError), systemError);
            return false;
        }
        // This result covers only errors the stream has met so far. Below, release() gives up
        // ownership so that FilePtr does not close the stream a second time.
        const bool written = m_document.SaveFile(file.get());
        // Buffered data reaches the disk only here; a full disk shows up now.
        const int closeResult = std::fclose(file.release());
        const int systemError = errno;
        if (!written || closeResult != 0) {
            qWarning("%s: cannot write file, filename = %s: %s (%d)", where, name.constData(),
                     std::strerror(systemError), systemError);
            return false;
        }
        return true;
    });
}

// TinyXML's error flag and m_loadError survive this; they still describe the last load or parse.
void CXMLDocument::Clear() {
    TARVO_WRAP_FOREIGN([&] { m_document.Clear(); });
}

TiXmlElement* CXMLDocument::GetRoot() {
    if (!m_document.RootElement()) {
        // LinkEndChild takes ownership of both nodes without copying them, so nothing is deleted
        // here. The order matters: the declaration has to come before the root element.
        m_document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
        m_document.LinkEndChild(new TiXmlElement(m_rootName.toLocal8Bit().constData()));
    }
    return m_document.RootElement();
}

void CXMLDocument::SetRootName(const QString& name) {
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty() && trimmed != m_rootName) {
        m_rootName = trimmed;
    }
}

void CXMLDocument::Parse(const char* text) {
    const char* where = Q_FUNC_INFO;
    std::string tooDeep;
    // Null skips the check because strlen cannot take it; TinyXML then reports it as an empty
    // document, which ends in the second throw.
    if (text != nullptr && !xmlnesting::withinDepth(text, std::strlen(text), &tooDeep)) {
        m_document.Clear();
        m_document.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr,
                            TIXML_ENCODING_UNKNOWN);
        qWarning("%s: %s", where, tooDeep.c_str());
        TARVO_THROW(ERR_UNEXPECTED, "Unexpected error");
    }
    const bool parsed = TARVO_WRAP_FOREIGN([&]() -> bool {
        m_document.Clear();
        m_document.Parse(text);
        // Success is read from the error flag, not from the pointer that TinyXML's Parse returns.
        return !m_document.Error();
    });
    if (!parsed) {
        qWarning("%s: %s, row %d, column %d", where, m_document.ErrorDesc(), m_document.ErrorRow(),
                 m_document.ErrorCol());
        m_document.Clear();
        TARVO_THROW(ERR_UNEXPECTED, "Unexpected error");
    }
}

// m_parent doubles as the "not started" mark: it is set until the first HasNext, which turns it to
// null. The name is copied, so the caller's string need not outlive the iterator.
CXMLElementIterator::CXMLElementIterator(TiXmlNode* parent, const char* name)
    : m_parent(parent), m_name(name ? name : "") {
    if (!parent) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
}

const char* CXMLElementIterator::nameFilter() const {
    return m_name.empty() ? nullptr : m_name.c_str();
}

// Walk over children A and B: the first HasNext puts A in m_next and m_current; Next returns A and
// moves m_next to B; HasNext then looks past A, finds B and answers true; after B it answers
// false. Call Next once after each true answer, since a repeated first HasNext already looks past
// A.
bool CXMLElementIterator::HasNext() {
    return TARVO_WRAP_FOREIGN([&]() -> bool {
        if (m_parent) {
            const char* filter = nameFilter();
            m_next = filter ? m_parent->FirstChildElement(filter) : m_parent->FirstChildElement();
            m_current = m_next;
            m_parent = nullptr;
            return m_next != nullptr;
        }
        if (!m_current) {
            return false;
        }
        // The search starts from m_current, so the element handed out last must still be in the
        // tree when HasNext is called again.
        const char* filter = nameFilter();
        return (filter ? m_current->NextSiblingElement(filter) : m_current->NextSiblingElement()) !=
               nullptr;
    });
}

TiXmlElement* CXMLElementIterator::Next() {
    return TARVO_WRAP_FOREIGN([&]() -> TiXmlElement* {
        // Also the result when Next is called before the first HasNext, as only that call looks up
        // the first match.
        if (!m_next) {
            return nullptr;
        }
        m_current = m_next;
        const char* filter = nameFilter();
        m_next = filter ? m_current->NextSiblingElement(filter) : m_current->NextSiblingElement();
        return m_current;
    });
}
