// CSkinManager: the installed skins, the current one, and how dense the
// screen is. Every window takes its style sheet from here by file name, and
// sizes that must grow on dense screens are multiplied by GetMultiple().
//
// A skin is a sub-folder of the skin folder or a compiled Qt resource file
// "<name>.rcc" in it, mounted under ":/<name>". Style sheets may have screen
// variants named "r150_<file>" and "r200_<file>".
//
// One instance (instance()), made on first use. GUI thread only. Nothing is
// reported: unknown names, missing files and failed registrations leave the
// current skin as it was.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class CSkinManager : public QObject {
    Q_OBJECT
public:
    static CSkinManager* instance();

    // Lists the skins in path: its sub-folders, then its "*.rcc" files
    // without the suffix, in the order the file system gives, each once.
    void SetSkinsPath(const QString path);
    QStringList GetSkinList() const { return m_lstSkins; }
    // Selects a listed skin (letter case ignored); the current name keeps the
    // caller's spelling, files are read under the installed one.
    void SetSkin(QString name);
    QString GetCurrentSkinName() const { return m_strCurrentSkin; }
    // "<skins root><name>/" for a folder skin, ":/<name>/" for a resource
    // skin, "" when none is selected.
    QString GetCurrentSkinPath() const;
    // The current skin's style sheet fileName (its screen variant first),
    // read through the locale's codec, with every "%skinpath%" (any case)
    // replaced by the skin path without its final "/"; "" when missing.
    QString GetStyleSheet(QString fileName) const;
    // 1.0, 1.4 or 2.0.
    float GetMultiple() const { return m_fMultiple; }
    QString GetStyleSheetPrefix() const { return m_strPrefix; }

    // The rule that picks the multiple and style-sheet prefix for a screen of
    // width x height pixels whose diagonal is diagonalMm millimetres (only
    // consulted when the height is not 1080 or 1440).
    static void multipleForScreen(int width, int height, int diagonalMm, float* multiple,
                                  QString* prefix);
    // The diagonal of a width x height millimetre screen, cut to whole mm.
    static int diagonalMillimetres(double widthMm, double heightMm);

private:
    CSkinManager();
    void measureScreen();

    QString m_strSkinsRoot;
    QStringList m_lstSkins;
    QString m_strCurrentSkin;
    int m_nSkinMode = 0;  // 0 none, 1 folder, 2 resource file
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
    float m_fMultiple = 1.0f;
    QString m_strPrefix;
    // The installed spelling of the current skin, used for file access.
    QString m_strInstalledSkin;
};
