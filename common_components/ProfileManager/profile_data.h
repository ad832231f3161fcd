// The records of the profile library: categories (CatData) and profile links
// (LnkData), their flag and state bits, the update flags the node manager
// reports, and the tests on profile IDs.
//
// A link does not hold a profile: it names one by ID, and the profile's
// values live in the single profile file "<ID>.xml". IDs from 10000 to 19999
// are custom profiles (the user's Save As), 20000 to 29999 recent ones,
// 90000 is the search pseudo-category; every other ID belongs to the system
// library.
//
// The node manager keeps the records in lists whose elements never move
// (CatList, LnkList), so a CatData* or LnkData* stays valid as long as its
// record stays in its list. GUI thread only.
#pragma once

#include <list>

#include <QString>

namespace AVBased {
class IProfile;
}

// Bits of CatData::flags and LnkData::flags.
enum ProfileFlag {
    pfSkip = 0x01,    // hidden unless show-all is on
    pfStar = 0x04,    // links: painted with the star mark
    pfCustom = 0x20,  // the user's own category or link
    pfRecent = 0x40,  // the recent category or one of its links
};

// Bits of CatData::state and LnkData::state: run-time only, never stored.
enum ProfileState {
    psSearchHit = 0x01,  // a search hit (a category: holds one)
    psCurrent = 0x04,    // the current link (a category: holds it)
};

// The changes the node manager reports with DataChange.
enum TUpdateFlag {
    ufSearch = 0x01,         // a search is active
    ufShowAll = 0x02,        // skipped items are listed too
    ufSearchChanged = 0x04,  // the search text changed
    ufCustomChanged = 0x08,  // a custom link was added or removed
    ufRecentChanged = 0x10,  // the recent list changed
};

constexpr int kCustomCategoryID = 10000;
constexpr int kRecentCategoryID = 20000;
constexpr int kSearchCategoryID = 90000;

struct CatData {
    int ID = 0;
    QString Name;
    QString Name2;  // unused second text, always empty
    int flags = 0;
    int savedFlags = 0;
    int state = 0;
};

struct LnkData {
    QString Name;
    QString Comment;
    int BaseID = 0;  // custom and recent links: the profile they were made from
    int flags = 0;
    int savedFlags = 0;
    int state = 0;
    int ID = 0;
    CatData* category = nullptr;  // not owned: an element of the category list
};

using CatList = std::list<CatData>;
using LnkList = std::list<LnkData>;

// id / 10000 == 1 and id / 10000 == 2.
bool isCustomID(int id);
bool isRecentID(int id);

// The same tests on the ID of profile's information object. Throw
// CBaseException ERR_BAD_POINTER for a null profile; a foreign exception
// leaves as ERR_STD_EXCEPTION (with its text) or ERR_UNEXPECTED.
bool isCustomProfile(AVBased::IProfile* profile);
bool isRecentProfile(AVBased::IProfile* profile);
// The ID a profile is listed under: a recent profile's BaseID, otherwise its
// own ID. Throws like isCustomProfile.
int profileID(AVBased::IProfile* profile);
