#include "profileConfig_docs.h"

#include <QByteArray>

#include "BaseException.h"

namespace {

const char kRootMismatch[] = "LoadFile the root xml match falsed.";

// TinyXML keeps the nodes it read before a parse error. The node it was
// reading when it stopped is the last one on the path of last children; an
// element there may have lost attributes, unless the error came after its
// start tag was read through (in its content or at its end tag).
void dropHalfReadElement(TiXmlDocument& document) {
    switch (document.ErrorId()) {
        case TiXmlBase::TIXML_ERROR_READING_ELEMENT_VALUE:
        case TiXmlBase::TIXML_ERROR_PARSING_EMPTY:
        case TiXmlBase::TIXML_ERROR_READING_END_TAG:
            return;
        default:
            break;
    }
    TiXmlNode* last = &document;
    while (last->LastChild() != nullptr) {
        last = last->LastChild();
    }
    if (last != &document && last->ToElement() != nullptr) {
        last->Parent()->RemoveChild(last);
    }
}

}  // namespace

int intAttribute(const TiXmlElement* element, const char* name) {
    int value = 0;
    if (element == nullptr || element->QueryIntAttribute(name, &value) != TIXML_SUCCESS) {
        return 0;
    }
    return value;
}

QString textAttribute(const TiXmlElement* element, const char* name) {
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// ---- ProfileLib ----------------------------------------------------------------

ProfileLib::ProfileLib() {
    SetRootName(QStringLiteral("ProfileLib"));
    m_keepReadPart = true;
}

bool ProfileLib::LoadFile(const QString& path) {
    const bool loaded = CXMLDocument::LoadFile(path);
    m_parseError = m_document.Error();
    if (isDamaged()) {
        dropHalfReadElement(m_document);
    }
    // An empty, missing or unreadable file gets a fresh root here.
    if (std::string(GetRoot()->Value()) != "ProfileLib") {
        TARVO_THROW(ERR_PROFILE_XML_UNREADABLE, kRootMismatch);
    }
    return loaded;
}

bool ProfileLib::isDamaged() const {
    // A file of white space is an empty library; any other content TinyXML
    // stopped in is damaged, a file holding no XML at all included.
    return m_parseError && !LoadedEmptyFile();
}

// ---- ProfileSerial -------------------------------------------------------------

ProfileSerial::ProfileSerial() {
    SetRootName(QStringLiteral("ProfileConfig"));
}

bool ProfileSerial::LoadFile(const QString& path) {
    m_lnks = nullptr;
    m_cats = nullptr;
    const bool loaded = CXMLDocument::LoadFile(path);
    m_parseError = m_document.Error();
    TiXmlElement* root = GetRoot();
    if (std::string(root->Value()) != "ProfileConfig") {
        TARVO_THROW(ERR_PROFILE_XML_UNREADABLE, kRootMismatch);
    }
    m_levelRead = intAttribute(root, "level");
    m_lnkById.clear();
    m_catById.clear();
    TiXmlElement* lnks = root->FirstChildElement("ProfileLnks");
    TiXmlElement* cats = root->FirstChildElement("Categorys");
    TARVO_BOUNDARY_VOID([&] {
        if (lnks) {
            CXMLElementIterator it(lnks, "ProfileLnk");
            while (it.HasNext()) {
                TiXmlElement* e = it.Next();
                m_lnkById[intAttribute(e, "ID")] = e;
            }
        }
    });
    TARVO_BOUNDARY_VOID([&] {
        if (cats) {
            CXMLElementIterator it(cats, "Category");
            while (it.HasNext()) {
                TiXmlElement* e = it.Next();
                m_catById[intAttribute(e, "ID")] = e;
            }
        }
    });
    m_lnks = lnks;
    m_cats = cats;
    return loaded;
}

void ProfileSerial::newDocument() {
    Clear();
    TiXmlElement* root = GetRoot();
    root->LinkEndChild(new TiXmlElement("ProfileLnks"));
    root->LinkEndChild(new TiXmlElement("Categorys"));
    m_lnks = root->FirstChildElement("ProfileLnks");
    m_cats = root->FirstChildElement("Categorys");
    m_levelWrite = 1;
    root->SetAttribute("level", m_levelWrite);
    m_lnkById.clear();
    m_catById.clear();
    if (m_lnks == nullptr || m_cats == nullptr) {
        TARVO_THROW(ERR_PROFILE_XML_UNREADABLE, "new xml document falsed.");
    }
}

void ProfileSerial::append(TiXmlElement* list, const char* name, int id, int flags,
                           bool libraryHidden) {
    if (list == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    const bool hidden = (flags & pfSkip) != 0;
    if (!hidden && !libraryHidden) {
        return;
    }
    auto* e = new TiXmlElement(name);
    e->SetAttribute("ID", id);
    e->SetAttribute("Skip", hidden ? 1 : 0);
    list->LinkEndChild(e);
}

void ProfileSerial::addLnk(const LnkData* link, bool libraryHidden) {
    if (link == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    append(m_lnks, "ProfileLnk", link->ID, link->flags, libraryHidden);
}

void ProfileSerial::addCat(const CatData* category, bool libraryHidden) {
    if (category == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    append(m_cats, "Category", category->ID, category->flags, libraryHidden);
}

namespace {

void applySkip(const QMap<int, TiXmlElement*>& entries, int level, int id, int& flags) {
    const auto it = entries.constFind(id);
    if (it == entries.constEnd() || level <= 0) {
        return;
    }
    if (intAttribute(it.value(), "Skip") != 0) {
        flags |= pfSkip;
    } else {
        flags &= ~pfSkip;
    }
}

}  // namespace

void ProfileSerial::applyLnkSkip(LnkData* link) {
    TARVO_BOUNDARY_VOID([&] {
        if (link == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        applySkip(m_lnkById, m_levelRead, link->ID, link->flags);
    });
}

void ProfileSerial::applyCatSkip(CatData* category) {
    TARVO_BOUNDARY_VOID([&] {
        if (category == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        applySkip(m_catById, m_levelRead, category->ID, category->flags);
    });
}

namespace {

QMap<int, bool> hiddenById(const QMap<int, TiXmlElement*>& entries) {
    QMap<int, bool> listed;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        listed.insert(it.key(), intAttribute(it.value(), "Skip") != 0);
    }
    return listed;
}

}  // namespace

QMap<int, bool> ProfileSerial::listedLinks() const {
    return hiddenById(m_lnkById);
}

QMap<int, bool> ProfileSerial::listedCategories() const {
    return hiddenById(m_catById);
}

void ProfileSerial::addListedLnk(int id, bool hidden) {
    append(m_lnks, "ProfileLnk", id, hidden ? pfSkip : 0, true);
}

void ProfileSerial::addListedCat(int id, bool hidden) {
    append(m_cats, "Category", id, hidden ? pfSkip : 0, true);
}

// ---- Document helpers ------------------------------------------------------------

void addDefaultCategories(CXMLDocument& document) {
    TiXmlElement* root = document.GetRoot();
    auto* custom = new TiXmlElement("Category");
    custom->SetAttribute("ID", kCustomCategoryID);
    custom->SetAttribute("Name", "Custom");
    root->LinkEndChild(custom);
    auto* recent = new TiXmlElement("Category");
    recent->SetAttribute("ID", kRecentCategoryID);
    recent->SetAttribute("Name", "Recent");
    root->LinkEndChild(recent);
}

void writeLnkElement(TiXmlElement* parent, const LnkData* link) {
    if (parent == nullptr || link == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    auto* e = new TiXmlElement("ProfileLnk");
    e->SetAttribute("ID", link->ID);
    e->SetAttribute("BaseID", link->BaseID);
    e->SetAttribute("Name", link->Name.toUtf8().constData());
    e->SetAttribute("Comment", link->Comment.toUtf8().constData());
    parent->LinkEndChild(e);
}

TiXmlElement* findCategoryElement(CXMLDocument& document, int id) {
    CXMLElementIterator it(document.GetRoot(), "Category");
    while (it.HasNext()) {
        TiXmlElement* e = it.Next();
        if (intAttribute(e, "ID") == id) {
            return e;
        }
    }
    return nullptr;
}
