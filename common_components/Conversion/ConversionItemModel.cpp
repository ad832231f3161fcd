/*
 * Presents the batch's rows as a flat table that reads the task records afresh on each data()
 * call, so nothing here stores progress or state. index() puts the row's pointer into the model
 * index, and data() gets its item back from there without a lookup. Such indexes are therefore
 * usable only until clear() or the destructor deletes the rows. keepFinalInfo() must run before
 * the records go away, since data() would otherwise follow dangling pointers.
 */
#include "ConversionItemModel.h"

#include "AVBased/converter.h"
#include "ConversionFailure.h"

ConversionItemModel::ConversionItemModel(QObject* parent) : QAbstractItemModel(parent) {}

ConversionItemModel::~ConversionItemModel() {
    qDeleteAll(rows);
}

// A null item is dropped, so the list holds no null rows and keepFinalInfo can call through each
// one without a test.
void ConversionItemModel::append(ConversionItem* item) {
    if (item != nullptr) {
        rows.append(item);
    }
}

void ConversionItemModel::clear() {
    beginResetModel();
    // The list is emptied before the rows are destroyed, so the model already counts 0 rows while
    // their destructors run.
    const QList<ConversionItem*> gone = rows;
    rows.clear();
    qDeleteAll(gone);
    endResetModel();
}

ConversionItem* ConversionItemModel::itemAt(int index) const {
    if (index < 0 || index >= rows.size()) {
        return nullptr;
    }
    return rows.at(index);
}

void ConversionItemModel::keepFinalInfo() {
    for (ConversionItem* row : rows) {
        row->keepFinalInfo();
    }
}

QModelIndex ConversionItemModel::index(int row, int column, const QModelIndex& parent) const {
    // hasIndex checks the range against rowCount and columnCount; a valid parent is refused
    // because rows of a flat list have no children.
    if (!hasIndex(row, column, parent) || parent.isValid()) {
        return QModelIndex();
    }
    ConversionItem* item = rows.at(row);
    if (item == nullptr) {
        return QModelIndex();
    }
    return createIndex(row, column, item);
}

QModelIndex ConversionItemModel::parent(const QModelIndex&) const {
    return QModelIndex();
}

int ConversionItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows.size();
}

int ConversionItemModel::columnCount(const QModelIndex&) const {
    return 4;
}

QVariant ConversionItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return QVariant();
    }
    const auto* item = static_cast<const ConversionItem*>(index.internalPointer());
    // A row without a record is blank in every column, its number included.
    if (item == nullptr || item->taskInfo == nullptr) {
        return QVariant();
    }
    // Does not depend on the converter: a failed record still explains itself once column 3 reads
    // as finished.
    if (role == Qt::ToolTipRole) {
        // Why a task failed, wherever the pointer rests on its row.
        if (!item->failed()) {
            return QVariant();
        }
        return ConversionFailure::explain(item->failure(), item->failureDetail());
    }
    const int state = item->taskInfo->state.load();
    switch (index.column()) {
        case 0:
            return index.row() + 1;
        case 1:
            return item->shownName();
        case 2:
            // Progress is passed on as the record has it; a finished task reads 100 whatever its
            // last value was.
            if (converter != nullptr && state != AVBased::CONVERT_TASK_FINISHED) {
                return item->taskInfo->progress.load();
            }
            return 100;
        case 3:
            if (converter == nullptr) {
                return tr("Finished", "完成");
            }
            switch (state) {
                case AVBased::CONVERT_TASK_WAITING:
                    return tr("Wait", "等待");
                case AVBased::CONVERT_TASK_RUNNING:
                    return tr("Run", "运行");
                case AVBased::CONVERT_TASK_PAUSED:
                    return tr("Pause", "暂停");
                case AVBased::CONVERT_TASK_CANCELLED:
                    return tr("Cancel", "取消");
                case AVBased::CONVERT_TASK_ERROR: {
                    // A kind without short words gives plain "Error"; a full disk gives "Error:
                    // disk full".
                    const QString reason = ConversionFailure::shortText(item->failure());
                    return reason.isEmpty() ? tr("Error", "错误")
                                            : tr("Error: %1", "错误：%1").arg(reason);
                }
                case AVBased::CONVERT_TASK_FINISHED:
                    return tr("Finished", "完成");
                default:
                    return QVariant();
            }
        default:
            return QVariant();
    }
}

QVariant ConversionItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QVariant();
    }
    switch (section) {
        case 0:
            return tr("NO.", "序号");
        case 1:
            return tr("File", "文件");
        case 2:
            return tr("Process", "进度");
        case 3:
            return tr("State", "状态");
        default:
            return QVariant();
    }
}

Qt::ItemFlags ConversionItemModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::ItemIsEnabled;
    }
    return QAbstractItemModel::flags(index);
}
