// frmProfileSaveDialog: the small modal window in which the user names the
// profile that the Profile Settings dialog saves as a new custom profile.
// It offers the shown profile's name and comment and refuses OK while the
// name is still the offered one (a copy never carries the name of the
// profile it copies) or is blank.
//
// Use: setName, setComment, exec(); on Accepted read name() and comment().
// A minimise request only emits minimizedSignal(), which the owner turns
// into its own minimise.
//
// Created once by the Profile Settings dialog (Qt parent) and reused.
// GUI thread only.
#pragma once

#include <QString>
#include <memory>

#include "MyWidget.h"

namespace AVBased {
class IProfile;
}
namespace Ui {
class frmProfileSaveDialog;
}

class frmProfileSaveDialog : public MyWidget {
    Q_OBJECT
public:
    explicit frmProfileSaveDialog(QWidget* parent);
    ~frmProfileSaveDialog() override;

    // The offered name, also put into the name field.
    void setName(const QString& name);
    void setComment(const QString& comment);
    // What the fields hold now (the comment as plain text).
    QString name() const;
    QString comment() const;

protected slots:
    void showMinimized();

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_btnBox_accepted();
    void on_btnBox_rejected();

private:
    std::unique_ptr<Ui::frmProfileSaveDialog> ui;
    QString m_offeredName;
    QString m_comment;
};

// Whether profile writes through a Video-for-Windows codec (profile type
// 3). Throws CBaseException: any failure, a null profile included, as
// ERR_UNEXPECTED; a standard exception as ERR_STD_EXCEPTION.
bool isVfwProfile(AVBased::IProfile* profile);
