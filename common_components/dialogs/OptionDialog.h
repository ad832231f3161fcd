// OptionDialog: the options dialog (file naming, CPU use, snapshots, update
// schedule, GPU switches). So far it holds the values the main window hands
// it and gives them back unchanged; its pages are not built yet.
//
// Owned by the main window (Qt parent), deleted by its Release. GUI thread.
#pragma once

#include <QString>

#include "MyWidget.h"

class OptionDialog : public MyWidget {
    Q_OBJECT
public:
    explicit OptionDialog(QWidget* parent);
    ~OptionDialog() override;

    void setUpdateSettingVisible(bool visible, bool enabled);
    // mode: 0 automatic, 1 manual, 2 every days days.
    void setUpdateActMode(const int* mode, int days);
    void getUpdateActMode(int* mode, int* days) const;
    void RemoveSnapshotPage() { m_bSnapshotPage = false; }
    bool hasSnapshotPage() const { return m_bSnapshotPage; }
    // 0 rename, 1 overwrite, 2 skip.
    void setNameFileMode(int mode) { m_nNameFileMode = mode; }
    int getNameFileMode() const { return m_nNameFileMode; }
    // 0 TIFF, 1 PNG, 2 JPG, 3 BMP.
    void setSnapFormat(int format) { m_nSnapFormat = format; }
    int getSnapFormat() const { return m_nSnapFormat; }
    void setSnapSavePath(const QString& path) { m_strSnapSavePath = path; }
    QString getSnapSavePath() const { return m_strSnapSavePath; }
    void setSnapDeinterlace(bool on) { m_bSnapDeinterlace = on; }
    bool getSnapDeinterlace() const { return m_bSnapDeinterlace; }
    // mode: 0 all cores, 1 least, 2 custom count.
    void setCPUUseMode(int mode, unsigned count);
    void getCPUUseMode(int* mode, unsigned* count) const;
    void setProcessCount(int count) { m_nProcessCount = count; }
    int getProcessCount() const { return m_nProcessCount; }
    void saveCurrentOptions() {}
    void restoreCurrentOptions() {}

private:
    bool m_bUpdateVisible = true;
    bool m_bUpdateEnabled = true;
    int m_nUpdateMode = 2;
    int m_nUpdateDays = 7;
    bool m_bSnapshotPage = true;
    int m_nNameFileMode = 0;
    int m_nSnapFormat = 2;
    QString m_strSnapSavePath;
    bool m_bSnapDeinterlace = false;
    int m_nCPUUseMode = 0;
    unsigned m_nCPUCount = 1;
    int m_nProcessCount = 4;
};
