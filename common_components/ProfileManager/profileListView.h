// ProfileListView: one list of the profile chooser (categories or profile
// links). It reports the row under a moving pointer (mouseMoveIndex), which
// the chooser uses to switch lists and highlight rows on hover, and keeps the
// picture painted behind the current profile's row.
//
// The picture's path is the property imgSelectItem, written by the skin's
// style sheet (qproperty-imgSelectItem); the pixmap is (re)loaded whenever
// the widget's style is applied. selectionImage() hands out the address of
// the pixmap member, which stays the same for the view's lifetime.
// GUI thread only.
#pragma once

#include <QListView>
#include <QModelIndex>
#include <QPixmap>
#include <QString>

class ProfileListView : public QListView {
    Q_OBJECT
    Q_PROPERTY(QString imgSelectItem READ imgSelectItem WRITE setImgSelectItem)

public:
    explicit ProfileListView(QWidget* parent = nullptr);

    QString imgSelectItem() const { return m_imgSelectItem; }
    // Only stores the path; the pixmap follows at the next style change.
    void setImgSelectItem(const QString& path) { m_imgSelectItem = path; }
    // Null pixmap while no readable picture was named.
    const QPixmap* selectionImage() const { return &m_selectionPixmap; }

signals:
    // The pointer moved onto a row other than the current one.
    void mouseMoveIndex(const QModelIndex& index);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void loadSelectionImage();

    QString m_imgSelectItem;
    QPixmap m_selectionPixmap;
};
