// CXMLDocument: one XML file held in a TinyXML document, with the name its
// root element is expected to have. CXMLElementIterator walks the child
// elements of one node.
//
// Ownership: the document owns every node; elements handed out (GetRoot,
// the iterator) stay valid until the document is cleared, reloaded or
// destroyed. Not thread-safe: one thread at a time per document.
//
// Failures: LoadFile and SaveFile answer false and log TinyXML's error with
// qWarning; they never throw for a missing, unreadable, unparsable or
// unwritable file. Parse throws CBaseException ERR_UNEXPECTED "Unexpected
// error" for text TinyXML cannot parse or that nests too deep. A foreign exception inside the XML
// library (an allocation failure, say) leaves every operation as a
// CBaseException: ERR_STD_EXCEPTION with its text, else ERR_UNEXPECTED.
// None of these touch the thread's error object.
#pragma once

#include <string>

#include <QString>
#include <tinyxml.h>

class CXMLDocument {
public:
    CXMLDocument();
    // The virtual operations keep this order; derived documents (profile
    // files, the encrypted document) override them.
    virtual ~CXMLDocument();
    // Replaces the document's content with the file (TinyXML's automatic
    // encoding detection). On failure the document is left empty with
    // TinyXML's error flag set, so a later GetRoot starts a fresh document;
    // a document that keeps what it could read (m_keepReadPart) keeps the
    // nodes TinyXML read before a parse error instead.
    // A file whose elements nest deeper than any file of ours does is
    // refused before TinyXML reads it (xmlnesting::kMaxXmlDepth).
    virtual bool LoadFile(const QString& path);
    // GetRoot first (an empty document gets its declaration and root), then
    // writes the document to path, replacing the file. False when the file
    // cannot be created or written completely.
    virtual bool SaveFile(const QString& path);
    // Removes every node; the root name stays.
    virtual void Clear();

    // The first top-level element. A document without one first receives
    // the declaration (version "1.0", encoding "UTF-8") and an element named
    // by the root name.
    TiXmlElement* GetRoot();
    // Trimmed name for the next root element GetRoot creates; an empty or
    // blank name is ignored. Existing elements are not renamed.
    void SetRootName(const QString& name);
    // Replaces the document's content with XML text held in memory. Text
    // TinyXML cannot parse (null and empty included) leaves the document
    // empty with its error flag set and throws.
    void Parse(const char* text);
    // Why the last LoadFile failed, as a clause: the system's text for a
    // file that cannot be opened, TinyXML's description with its line and
    // column ("error reading Element value at line 3, column 7"), "the file
    // is empty", "no XML element can be read from it" for content that is
    // not XML at all, or the nesting refusal; empty after a successful load.
    QString LoadErrorText() const { return m_loadError; }
    // Whether the last LoadFile found a file of nothing but white space.
    bool LoadedEmptyFile() const { return m_emptyFile; }

protected:
    TiXmlDocument m_document;
    QString m_rootName;
    QString m_loadError;
    bool m_emptyFile = false;
    // Set by a derived document that reads what it can of a damaged file.
    bool m_keepReadPart = false;
};

// Walks the child elements of parent, all of them (empty or null name) or
// only those named exactly name:
//     CXMLElementIterator it(node, "Item");
//     while (it.HasNext()) { TiXmlElement* e = it.Next(); ... }
// The parent must outlive the walk.
class CXMLElementIterator {
public:
    // Throws CBaseException ERR_BAD_POINTER "Bad pointer" for a null parent.
    CXMLElementIterator(TiXmlNode* parent, const char* name);

    // First call: finds the first matching child and answers whether there
    // is one. Later calls: whether the current element has a following
    // matching sibling.
    bool HasNext();
    // The next matching element, or null (nothing changes) when none is left.
    TiXmlElement* Next();
    // The element Next returned last (after the first HasNext: the first match).
    TiXmlElement* Current() const { return m_current; }

private:
    const char* nameFilter() const;

    TiXmlNode* m_parent;
    TiXmlElement* m_next = nullptr;
    TiXmlElement* m_current = nullptr;
    std::string m_name;
};
