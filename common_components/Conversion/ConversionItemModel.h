// ConversionItemModel: the conversion window's flat task list, four columns
// (number, output file, progress, state) over the rows of one batch.
//
// Owns its rows. The converter is not owned; it only switches the reading:
// while it is null every row reads as finished. Rows are appended without
// model signals while a batch is being added; the window resets its view
// afterwards and on every poll. GUI thread only.
#pragma once

#include <QAbstractItemModel>
#include <QList>

#include "ConversionItem.h"

namespace AVBased {
class IAVConverter;
}

class ConversionItemModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit ConversionItemModel(QObject* parent = nullptr);
    ~ConversionItemModel() override;

    // Takes ownership of item and appends it without telling the views.
    void append(ConversionItem* item);
    // Resets the model and destroys every row (their timeline files go with
    // them).
    void clear();
    // Null when index is not a row.
    ConversionItem* itemAt(int index) const;
    int count() const { return rows.size(); }
    const QList<ConversionItem*>& items() const { return rows; }
    void setConverter(AVBased::IAVConverter* converter) { this->converter = converter; }
    AVBased::IAVConverter* currentConverter() const { return converter; }
    // Every row keeps the last values of its converter record from now on;
    // called before the converter's tasks are removed or it is released.
    void keepFinalInfo();

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<ConversionItem*> rows;
    AVBased::IAVConverter* converter = nullptr;
};
