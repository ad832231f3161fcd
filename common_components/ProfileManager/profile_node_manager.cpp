#include "profile_node_manager.h"

#include <cstdlib>
#include <ctime>

#include <QDebug>
#include <QMessageBox>
#include <QStandardItem>
#include <QStandardItemModel>

#include "AVBased/profile.h"
#include "HttpPost.h"
#include "profileConfig.h"
#include "profile_errors.h"

ProfileNodeManager::ProfileNodeManager() {
    new ProfileConfig(this);
    m_searchCategory.ID = kSearchCategoryID;
    m_searchCategory.Name = tr("All search results", "所有搜索结果");
    m_httpPost = std::make_unique<HttpPost>();
    connect(m_httpPost.get(), &HttpPost::finished, this, &ProfileNodeManager::_httpFinished);
    connect(&m_catNode, &ProfileCatNode::dataFromNode, m_config, &ProfileConfig::ondataFromCatNode,
            Qt::DirectConnection);
    connect(&m_lnkNode, &ProfileLnkNode::dataFromNode, m_config, &ProfileConfig::ondataFromLnkNode,
            Qt::DirectConnection);
    // New link IDs are drawn from the standard generator.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

ProfileNodeManager::~ProfileNodeManager() {
    delete m_config;
    m_config = nullptr;
}

void ProfileNodeManager::_httpFinished() {}

// ---- Change control ----------------------------------------------------------------

void ProfileNodeManager::beginUpdate(int flags) {
    ++m_updateDepth;
    m_pending |= flags;
}

void ProfileNodeManager::endUpdate() {
    if (--m_updateDepth <= 0) {
        m_updateDepth = 0;
        refresh();
    }
}

void ProfileNodeManager::recomputeSearch() {
    m_hits.clear();
    for (CatData& category : m_categories) {
        category.state &= ~psSearchHit;
    }
    for (LnkData& link : m_links) {
        link.state &= ~psSearchHit;
        if ((link.flags & pfRecent) || !(m_pending & ufSearch)) {
            continue;
        }
        bool hit = true;
        for (const QString& word : m_searchWords) {
            if (!link.Name.contains(word, Qt::CaseInsensitive)) {
                hit = false;
                break;
            }
        }
        // A comment that holds the words decides nothing: only names make hits.
        if (hit) {
            link.state |= psSearchHit;
            if (link.category) {
                link.category->state |= psSearchHit;
            }
            m_hits.append(&link);
        }
    }
}

void ProfileNodeManager::refresh() {
    const int flags = m_pending;
    m_catNode.clear();
    m_lnkNode.clear();
    if (flags & ufSearchChanged) {
        recomputeSearch();
    }
    const bool searching = (flags & ufSearch) != 0;
    if (searching) {
        m_catNode.append(&m_searchCategory);
    }
    for (CatData& category : m_categories) {
        const bool plain = !(category.flags & pfSkip) && !searching;
        const bool hits =
            searching && (category.state & psSearchHit) && !(category.flags & pfRecent);
        if (plain || hits || m_showAll) {
            m_catNode.append(&category);
        }
    }
    emit DataChange(TUpdateFlag(flags));
    m_pending &= ~(ufSearchChanged | ufCustomChanged | ufRecentChanged);
}

// ---- Search and show-all -----------------------------------------------------------------

void ProfileNodeManager::setSearchText(const QString& text) {
    qDebug() << Q_FUNC_INFO << "test-search-text==" << text;
    QString normalised = text;
    normalised.replace(QLatin1Char(';'), QLatin1Char(' '));
    normalised = normalised.simplified();
    if (normalised == m_searchText) {
        return;
    }
    beginUpdate(ufSearchChanged);
    m_searchText = normalised;
    m_searchWords = normalised.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (m_searchWords.isEmpty()) {
        m_pending &= ~ufSearch;
    } else {
        m_pending |= ufSearch;
    }
    endUpdate();
}

void ProfileNodeManager::setShowAll(bool on) {
    if (on == m_showAll) {
        return;
    }
    beginUpdate(0);
    m_showAll = on;
    if (on) {
        m_pending |= ufShowAll;
    } else {
        m_pending &= ~ufShowAll;
    }
    endUpdate();
}

// ---- Rows -----------------------------------------------------------------------------

bool ProfileNodeManager::showsLink(const LnkData& link, CatData* category, bool allCategories,
                                   bool searching) const {
    if (link.category != category && !allCategories) {
        return false;
    }
    const bool recentInAll = allCategories && (link.flags & pfRecent);
    if (searching) {
        return m_showAll || ((link.state & psSearchHit) && !recentInAll);
    }
    return m_showAll || (!(link.flags & pfSkip) && !recentInAll);
}

void ProfileNodeManager::fillLnkNode(bool allCategories) {
    m_lnkNode.clear();
    const bool searching = (m_pending & ufSearch) != 0;
    CatData* category = m_currentCategory;
    if (category == nullptr && searching) {
        category = &m_searchCategory;
    }
    if (category == &m_searchCategory) {
        for (LnkData* hit : m_hits) {
            m_lnkNode.append(hit);
        }
        return;
    }
    if (category == nullptr && !allCategories) {
        return;
    }
    for (LnkData& link : m_links) {
        if (showsLink(link, category, allCategories, searching)) {
            m_lnkNode.append(&link);
        }
    }
}

// ---- Current profile --------------------------------------------------------------------

LnkData* ProfileNodeManager::findLnkData(AVBased::IProfile* profile) {
    return PROFILE_RECORD(static_cast<LnkData*>(nullptr), [&] {
        const int id = profileID(profile);
        for (LnkData& link : m_links) {
            if (link.ID == id) {
                return &link;
            }
        }
        return static_cast<LnkData*>(nullptr);
    });
}

void ProfileNodeManager::markCurrent(LnkData* link) {
    PROFILE_RECORD_VOID([&] {
        if (link == nullptr) {
            return;
        }
        bool met = false;
        for (LnkData& other : m_links) {
            if (&other == link) {
                met = true;
                continue;
            }
            other.state &= ~psCurrent;
            if (other.category) {
                other.category->state &= ~psCurrent;
            }
        }
        if (met) {
            link->state |= psCurrent;
            if (link->category) {
                link->category->state |= psCurrent;
            }
        }
    });
}

void ProfileNodeManager::setCurrentProfile(AVBased::IProfile* profile) {
    PROFILE_RECORD_VOID([&] {
        if (profile == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        markCurrent(findLnkData(profile));
    });
}

// ---- Profile manager support -----------------------------------------------------------------

void ProfileNodeManager::fillTreeModel(QStandardItemModel* model) {
    PROFILE_RECORD_VOID([&] {
        if (model == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        model->clear();
        for (CatData& category : m_categories) {
            if (category.flags & pfRecent) {
                continue;
            }
            auto* item = new QStandardItem(category.Name);
            item->setCheckable(true);
            item->setData(QVariant::fromValue(reinterpret_cast<quintptr>(&category)),
                          CategoryDataRole);
            const Qt::CheckState own = (category.flags & pfSkip) ? Qt::Unchecked : Qt::Checked;
            item->setCheckState(own);
            bool mixed = false;
            for (LnkData& link : m_links) {
                if (link.category != &category) {
                    continue;
                }
                auto* child = new QStandardItem(link.Name);
                child->setCheckable(true);
                child->setData(QVariant::fromValue(reinterpret_cast<quintptr>(&link)),
                               LinkDataRole);
                child->setCheckState((link.flags & pfSkip) ? Qt::Unchecked : Qt::Checked);
                mixed = mixed || child->checkState() != own;
                item->appendRow(child);
            }
            if (mixed) {
                item->setCheckState(Qt::PartiallyChecked);
            }
            model->appendRow(item);
        }
    });
}

void ProfileNodeManager::fillSearchModel(QStandardItemModel* model) {
    PROFILE_RECORD_VOID([&] {
        if (model == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        model->clear();
        for (LnkData* link : m_hits) {
            auto* item = new QStandardItem(link->Name);
            item->setCheckable(true);
            item->setData(QVariant::fromValue(reinterpret_cast<quintptr>(link)), LinkDataRole);
            item->setCheckState((link->flags & pfSkip) ? Qt::Unchecked : Qt::Checked);
            model->appendRow(item);
        }
    });
}

void ProfileNodeManager::rememberSkip() {
    for (CatData& category : m_categories) {
        category.savedFlags = category.flags;
    }
    for (LnkData& link : m_links) {
        link.savedFlags = link.flags;
    }
}

void ProfileNodeManager::commitSkip(bool save) {
    if (save) {
        if (!m_config->saveConfig()) {
            QMessageBox::critical(nullptr, m_config->getProductName(),
                                  tr("Failed to save config file.", "保存配置文件失败。"),
                                  QMessageBox::Ok);
        }
        return;
    }
    beginUpdate(0);
    for (CatData& category : m_categories) {
        category.flags = category.savedFlags;
    }
    for (LnkData& link : m_links) {
        link.flags = link.savedFlags;
    }
    endUpdate();
}

void ProfileNodeManager::slot_retranslate() {
    m_searchCategory.Name = tr("All search results", "所有搜索结果");
    m_httpPost = std::make_unique<HttpPost>();
    connect(m_httpPost.get(), &HttpPost::finished, this, &ProfileNodeManager::_httpFinished);
}
