#include "profile_data.h"

#include <QCoreApplication>
#include <QHash>

#include "AVBased/profile.h"
#include "profileLibraryTexts.h"
#include "profile_errors.h"

namespace {

AVBased::IProfileInfo* infoOf(AVBased::IProfile* profile) {
    if (profile == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    AVBased::IProfileInfo* info = profile->GetInfo();
    if (info == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    return info;
}

}  // namespace

bool isCustomID(int id) {
    return id / 10000 == 1;
}

bool isRecentID(int id) {
    return id / 10000 == 2;
}

bool isCustomProfile(AVBased::IProfile* profile) {
    return PROFILE_PASS_BASE([&] { return isCustomID(infoOf(profile)->GetID()); });
}

bool isRecentProfile(AVBased::IProfile* profile) {
    return PROFILE_PASS_BASE([&] { return isRecentID(infoOf(profile)->GetID()); });
}

int profileID(AVBased::IProfile* profile) {
    return PROFILE_PASS_BASE([&] {
        AVBased::IProfileInfo* info = infoOf(profile);
        const int id = info->GetID();
        return isRecentID(id) ? info->GetBaseID() : id;
    });
}

QString profileDisplayText(const QString& text) {
    // Asked for every row a list paints: the table is indexed once.
    static const QHash<QString, const ProfileLibraryText*> byText = [] {
        QHash<QString, const ProfileLibraryText*> index;
        for (const ProfileLibraryText& entry : kProfileLibraryTexts) {
            index.insert(QString::fromUtf8(entry.source), &entry);
        }
        return index;
    }();
    const ProfileLibraryText* entry = byText.value(text, nullptr);
    return entry != nullptr
               ? QCoreApplication::translate("ProfileLib", entry->source, entry->chinese)
               : text;
}
