// The XML documents of the profile library's files.
//
// ProfileLib: a library ("all_profile.xml", "custom.xml"), root "ProfileLib":
//   <ProfileLib DefaultID RecentLimited>
//     <Category ID Name Platform Brand Skip>
//       <ProfileLnk ID Name Comment Skip Flag Platform Brand BaseID/>
// ProfileSerial: the selection file "profile_config.xml", root
// "ProfileConfig", listing the hidden (Skip="1") and re-shown (Skip="0")
// links and categories:
//   <ProfileConfig level="1">
//     <ProfileLnks><ProfileLnk ID Skip/>...</ProfileLnks>
//     <Categorys><Category ID Skip/>...</Categorys>
//
// Both are short-lived, used by one thread. Failures are CBaseException
// throws unless a function says it records them.
#pragma once

#include <QMap>
#include <QString>

#include "CXMLDocument.h"
#include "profile_data.h"

class ProfileLib : public CXMLDocument {
public:
    ProfileLib();
    // Loads path. A readable document whose root is not "ProfileLib" throws
    // ERR_PROFILE_XML_UNREADABLE "LoadFile the root xml match falsed." (the
    // document stays loaded); a missing or empty file leaves an empty
    // "ProfileLib" root and the parse-error flag set. A damaged file keeps
    // the elements read before the damage, each with all its attributes
    // (the one the damage cut short is left out), and the flag set.
    bool LoadFile(const QString& path) override;
    bool hasParseError() const { return m_parseError; }
    // A load error other than a file of white space (which reads as a
    // library without records); content that is not XML at all is damaged.
    bool isDamaged() const;

private:
    bool m_parseError = false;
};

class ProfileSerial : public CXMLDocument {
public:
    ProfileSerial();
    // Loads path and indexes its entries by ID (a later entry replaces an
    // earlier one). Another root throws ERR_PROFILE_XML_UNREADABLE "LoadFile
    // the root xml match falsed."; a failure while indexing is recorded in
    // the thread's error object and loading goes on.
    bool LoadFile(const QString& path) override;
    bool hasParseError() const { return m_parseError; }
    // Both list elements are present.
    bool isComplete() const { return m_lnks != nullptr && m_cats != nullptr; }
    // The "level" the file was written with (0 when missing).
    int levelRead() const { return m_levelRead; }

    // An empty selection document at level 1, ready for addLnk and addCat.
    // Throws ERR_PROFILE_XML_UNREADABLE "new xml document falsed." when its
    // lists cannot be made.
    void newDocument();
    // Appends the item with Skip="1" when it is hidden, and with Skip="0"
    // when it is shown although the library hides it (libraryHidden), so
    // that the user's choice survives the next load. Throws ERR_BAD_POINTER
    // before newDocument.
    void addLnk(const LnkData* link, bool libraryHidden = false);
    void addCat(const CatData* category, bool libraryHidden = false);

    // Takes the item's Skip bit from the file when the file lists its ID and
    // its level is above 0; otherwise the item is unchanged. Failures are
    // recorded in the thread's error object.
    void applyLnkSkip(LnkData* link);
    void applyCatSkip(CatData* category);

    // The items the file lists, by ID: true where it hides the item, false
    // where it shows it.
    QMap<int, bool> listedLinks() const;
    QMap<int, bool> listedCategories() const;
    // Appends an entry, as a file listed it, for an item no list holds.
    // Throws ERR_BAD_POINTER before newDocument.
    void addListedLnk(int id, bool hidden);
    void addListedCat(int id, bool hidden);

private:
    void append(TiXmlElement* list, const char* name, int id, int flags, bool libraryHidden);

    int m_levelWrite = 0;
    int m_levelRead = 0;
    QMap<int, TiXmlElement*> m_lnkById;
    QMap<int, TiXmlElement*> m_catById;
    TiXmlElement* m_lnks = nullptr;
    TiXmlElement* m_cats = nullptr;
    bool m_parseError = false;
};

// Appends the Custom (10000) and Recent (20000) categories to the root.
void addDefaultCategories(CXMLDocument& document);
// Appends <ProfileLnk ID BaseID Name Comment/> to parent.
void writeLnkElement(TiXmlElement* parent, const LnkData* link);
// The first "Category" child of the root whose "ID" is id, or null.
TiXmlElement* findCategoryElement(CXMLDocument& document, int id);

// An integer attribute, 0 when missing or not a number; a text attribute as
// UTF-8, empty when missing.
int intAttribute(const TiXmlElement* element, const char* name);
QString textAttribute(const TiXmlElement* element, const char* name);
