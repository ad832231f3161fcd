// MyMainWindow: the program's main window and the owner of every long-lived
// part of the run: the generated form, the task list, the preview pane, the
// profile library with its windows and the current output profile, the
// conversion window, the editor and the other dialogs, the watchers, the
// worker threads and the media libraries' objects (AV manager, image
// converter, device profile).
//
// main constructs it once with the start-up splash. The constructor runs one
// fixed sequence of initialisation steps in the GUI thread, naming each on
// the splash; a step that leaves the program without a profile library, a
// default profile or an AV manager ends the process with exit code 100
// (ExitAfterHaveFatalError), writing nothing. The destructor runs Release,
// which saves the settings and the current profile and releases everything
// in a fixed order: the worker threads are stopped and waited for, the tasks
// and their sources go before the AV manager that made their importers.
//
// The class is split by concern over several sources: start-up and shut-down
// (mymainwindow.cpp), per-user settings (_settings), media libraries and
// product (_avbase), profile set-up (_profiles), form texts, status line and
// skin (_form), child windows and their steps (_children), import of media
// files (_import), the add commands, folder scans and drops (_addfiles),
// task-list upkeep (_tasklist) and the controls that follow it (_uistate),
// watched sources and free disk space (_watch), the stream choice of the
// selected task (_streams), the current profile per task (_taskprofile) and
// the preview's source (_preview).
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include "CustomFileInfo.h"
#include "MyWidget.h"
#include "mymainwindow_tasks.h"

class AboutDialog;
class ConversionDialog;
class ImportFailures;
class QAction;
class QActionGroup;
class QMenu;
class QTranslator;
class QComboBox;
class QProgressDialog;
class MCustomFileInfoWatcher;
class MFileSystemWatcher;
class OptionDialog;
class PropertiesDialog;
class ProfileNodeManager;
class QCMultiStream;
class QCMultiStreamManager;
class QThread;
class SingleProfileTask;
class StaleOutputSweep;
class LeftBehindNotice;
class SplitDialogClass;
class TaskItem;
class VideoEditorDialog;
class BDItem;
class StreamSelection;
class DVDItem;
class QTimer;
class VideoItem;
class WebViewDialog;
struct LnkData;
struct TaskProfileSource;
class frmProfileManager;
class frmProfileSettings;
class Ui_MyMainWindowClass;
namespace AVBased {
class IAVImporter;
class IAVManager;
class IAVSource;
class IBDLoader;
class IChangeTrack;
class IDeviceProfile;
class IImageConverter;
class IPlayer;
class IProfile;
struct MovieInfo;
struct SEItemFormat;
struct SEItemInfo;
struct StreamInfo;
}  // namespace AVBased
namespace Internal {
class ImportProber;
}

// Whether profile's format says "remux/copy" (type 1). Throws CBaseException:
// a null profile or any foreign failure as ERR_UNEXPECTED "Unexpected error",
// a standard exception as ERR_STD_EXCEPTION with its text.
bool isRemuxProfile(AVBased::IProfile* profile);

// The process-wide text of the output folder list's "same folder as the
// source" entry, by which that entry is recognised.
QString& sameAsSourceText();

// The AV manager's "gpuenabled" mask: 1 for GPU decoding; with GPU encoding
// 2 for the first and 4 for the second capability.
int gpuEnabledMask(bool decode, bool encode, bool firstCapability, bool secondCapability);

class MyMainWindow : public MyWidget {
    Q_OBJECT
    // One icon file per language action, "|"-separated; the skin sets it.
    Q_PROPERTY(QString IconNameList READ iconNameList WRITE setIconNameList)
public:
    // Runs the initialisation steps, each first named on splash (the
    // start-up VSplashScreen, or null: then nothing is shown and every step
    // is only logged); leaves the window complete but hidden.
    MyMainWindow(QWidget* splash, QWidget* parent);
    // Runs Release, then deletes the form.
    ~MyMainWindow() override;

    // Logs text and, while a splash is set, shows it at the splash's bottom
    // left, then processes pending events so the splash repaints.
    void initMessage(const QString& text);
    // Forgets the splash (later steps only log) and returns this window, on
    // which main finishes the splash.
    QWidget* GetSplashFinishWindow();
    // The fatal start-up exit: shows "A fatal error has occured!" with
    // details and ends the process with exit code 100 at once (no Release,
    // no settings written). Does not return.
    [[noreturn]] void ExitAfterHaveFatalError(const QString& details);
    // Saves and releases everything; run once, by the destructor.
    void Release();

    // The debug trace of a start-up step: "key: 'text'" (only text when key
    // is empty), as UTF-8.
    void trackInfo(const QString& text, const QString& key);

    // The current output profile (owned); never null once constructed.
    AVBased::IProfile* currentProfile() const { return m_pProfile; }
    // The full-disc-copy profile when its file loaded, else null: a copy
    // with an unreadable profile is refused instead of run.
    AVBased::IProfile* fullDiscCopyProfile() const;

    // ---- Import of media files ----
    // A new media-file task of importer (shared from now on), not yet in the
    // list; see MyMainWindowTasks::NewVideoTask.
    VideoItem* NewVideoTask(AVBased::IAVImporter* importer, QString path, QString name,
                            QString destName, double duration, double start, bool isChapter);
    // Whether the configured formats permit suffix (patterns compared whole,
    // ignoring case); rewrites suffix to "*." + suffix.
    bool isPermitFormat(QString& suffix);
    // Whether the importer's first movie is encrypted.
    bool isEncryption(AVBased::IAVImporter* importer);
    // Opens item's preview source (at most one media-file source is open).
    bool CreateAVSourceByVideoItem(TaskItem* item);
    // Imports a folder: asks about subfolders when it has any, scans it and
    // imports what the scan found; says so when nothing was found.
    void ImportDirSpecifiedFile(QString folder);
    // Scans into m_pendingImportFiles (appending); false when folder does
    // not exist.
    bool FindAllSpecifiedFile(QString folder);
    bool FindCurSpecifiedFile(QString folder);
    // The entries of list that do not contain text (compared with case).
    QStringList FilterSpecificItems(QStringList list, QString text);
    QStringList pendingImportFiles() const { return m_pendingImportFiles; }

    // ---- Task list ----
    enum FOCUSCHANGE_EVENT { FOCUS_TASKS_ADDED = 0, FOCUS_TASK_REMOVED = 1 };
    void setTasklistFocus(FOCUSCHANGE_EVENT event);
    // Frees the item's open sources, takes it out of the view and announces
    // its deletion (sendDeleteTaskItem), descendants first; the receivers
    // then delete what this window owns.
    void freeDeletedItems(TaskItem* item);
    void releaseTaskItemFromContainer(TaskItem* item);
    // Deletes item and its Blu-ray partner root when this window owns them;
    // null deletes every owned item.
    void releaseItemsFromList(TaskItem* item);
    // Forgets item's bookkeeping entries (pointers only compared); null
    // forgets all.
    void removeItemFromMap(TaskItem* item);
    // Adapts the window to a list with tasks or without.
    void ResetWhenHasNoTask();
    // Shows the Blu-ray tasks by stream files (true) or by titles.
    void switchoverItemMode(bool fileMode);
    // The tasks a conversion works on, in list order (all, or the checked
    // ones); disc roots never count.
    QList<TaskItem*> collectTaskItems(bool all);
    void MainUiPlayerClose();

    // ---- Preview source (mymainwindow_preview.cpp) ----
    // Opens the selected task's source on player (the pane's or the
    // editor's): a task not yet loaded gets its importer and a new source;
    // a loaded one keeps its source while its movie, audio and video choice
    // stay. False, with the player left without a source, when none could
    // be made.
    bool SetPlayerAVSource(AVBased::IPlayer* player);
    // The preview importer of task's kind; false when it has none.
    bool CreateImportByTaskItem(TaskItem* task);
    // The preview source of task's kind; false when none could be made.
    bool CreateAVSourceByTaskItem(TaskItem* task);
    // Whether task's open source cannot be reused (none open, or another
    // stream choice than it was made for).
    bool IsNeedCreateAVSourceByTaskItem(TaskItem* task);
    // Whether task is not loaded yet (not marked playing).
    bool IsNeedCreateImportByTaskItem(TaskItem* task);
    // Forgets the preview importer (it stays with its tasks).
    void ReleaseAVImport();
    // Frees the preview source and forgets the stream choice it was made
    // for; the players must have let go of it.
    void ReleaseAVSource();
    // Remembers task's stream choice as the one the source was made for.
    void SavePlayTaskItemInfo(TaskItem* task);
    // Pauses a playing preview; plays the preview.
    void MainUiPlayerPause();
    void MainUiPlayerPlay();
    // The AV manager's subtitle font configuration: "fonts.conf" beside
    // the executable.
    void resetFontsPath();
    // The task whose source the preview opened last (null after a stop).
    TaskItem* shownItem() const { return m_pPlayingItem; }
    const QList<TaskItem*>& taskItems() const { return m_taskItems; }
    const QMap<TaskItem*, QString>& itemSourcePaths() const { return m_itemSourcePaths; }
    TaskItem* selectedItem() const { return m_pSelectedItem; }
    // Blu-ray file-mode roots to the title-mode roots of their discs.
    const QMap<TaskItem*, TaskItem*>& bdRootPairs() const { return m_bdRootPairs; }
    // The row the Blu-ray file mode (fileMode) or title mode showed selected
    // when the other mode took over, selected again when it comes back;
    // null when none.
    TaskItem* rememberedModeRow(bool fileMode) const {
        return fileMode ? m_pFileModeItem : m_pTitleModeItem;
    }

    // ---- Watched sources ----
    // Each registration operation returns false, doing nothing, for a null
    // watcher.
    bool addPathToFileSystemWatcher(MFileSystemWatcher* watcher, const QString& path);
    bool removePathFromFileSystemWatcher(MFileSystemWatcher* watcher, const QString& path);
    bool addPathToFileInfoWatcher(MCustomFileInfoWatcher* watcher, const QString& path);
    bool removePathFromFileInfoWatcher(MCustomFileInfoWatcher* watcher, const QString& path);
    // Closes the conversion window and the editor when shown and asked to.
    void exceptionProcess(bool closeConversion, bool closeEditor, bool, bool);
    // item or its first descendant (depth first) loaded in the preview, into
    // found; false, found untouched, when none is.
    bool findPlayingItem(TaskItem* item, TaskItem*& found);
    // Whether the selected task is item or lies below it.
    bool isSelectedItemInTree(TaskItem* item);
    MFileSystemWatcher* fileWatcher() const { return m_pFileWatcher; }
    MCustomFileInfoWatcher* fileInfoWatcher() const { return m_pFileInfoWatcher; }

    // ---- Stream choice of the selected task ----
    // Refills the audio, video and subtitle boxes from the selected media-
    // file task and applies its saved choice (nothing for other tasks).
    void updateUIInfoForMKV();
    // Switches the open source of item to its chosen streams.
    void enableSAAImmediately(TaskItem* item);
    // The width for box's drop-down list: its widest entry with a margin,
    // at least the box's own width.
    int reComputerComboBoxContentsWidth(QComboBox* box);
    // The forced-subtitle box follows the selected task and its subtitle.
    void updateCbxForcedsubtilteState();

    // ---- Conversion dispatch ----
    // Binds the multi-stream manager to profile; for a multi-track profile
    // fills the per-stream records of every task (all of them with reset,
    // which also clears the tasks' merge-tracks flags; else the incomplete
    // ones).
    void applyMultiStreamSettings(AVBased::IProfile* profile, bool reset);
    // The jobs of one media-file task: its output path under the options'
    // file-exists rule, its own profile, and one remux task, one timeline
    // (merge: joins the batch's timeline) or one timeline per split part.
    // True when something of the task was handed to the conversion window.
    bool AddConverterVideoTask(VideoItem* item, bool merge);
    // One output file of task through the batch's edit timeline: a new
    // timeline and row, or with merge a further item of the open timeline,
    // carrying the task's edits. The timeline is written into its row's
    // ".seix" file once the last task of it was added. False when nothing
    // of the task could be added.
    bool AddConversionItemWithTimeLine(TaskItem* task, AVBased::SEItemInfo record,
                                       double sourceDuration, const QString& destination,
                                       AVBased::IProfile* profile, bool splitBySize, bool merge,
                                       const AVBased::SEItemFormat* media, bool frameRateUnset);
    // The writer of the current profile for the conversion.
    void adjustProfile();
    // Shows the folder (fileName selected when it exists there) in the
    // desktop's file manager; tells the user when nothing could.
    void showFileInExplorer(const QString& folder, const QString& fileName);
    // A warning box: nothing could open what (an address, a file or a
    // folder).
    void tellNothingOpened(const QString& what);
    void tellUserWarning(const QString& text);
    // The destination names of the tasks handed to the last dispatch.
    const QMultiMap<QString, TaskItem*>& destinationMap() const { return m_destinationMap; }
    // The jobs of one DVD title or chapter, as AddConverterVideoTask's: the
    // DVD importer's locator of its title with the chosen audio track and
    // subpicture, its chapter as the trim.
    bool AddConverterDVDTask(DVDItem* item, bool merge);
    // The jobs of one Blu-ray title, chapter or stream file: a title or
    // chapter through its timeline file (rewritten for the profile's
    // tracks), a stream file by its path with the chosen streams.
    bool AddConverterBDTask(BDItem* item, bool merge);
    // The task's crop, as margins of its width x height picture (none
    // without a picture, width < 0), and its trim features into record.
    static void putTaskEdits(AVBased::SEItemInfo& record, const TaskItem* item, int width,
                             int height);

    // ---- Discs (DVD and Blu-ray) ----
    // The DVD importer of the next disc, made on first use; null when the AV
    // manager makes none.
    AVBased::IAVImporter* getDVDAVImporter();
    // The Blu-ray loader (null when its library is missing) and the edit
    // importer of the next Blu-ray disc.
    AVBased::IBDLoader* getBDLoader();
    AVBased::IAVImporter* getBDAVImporter();
    // Opens the load state's "Path" with the DVD importer or the Blu-ray
    // loader, under the load progress dialog; true when it is loaded.
    bool tryCanHandleDVDPath(QObject* state);
    bool tryCanHandleBDPath(QObject* state);
    // Builds the roots of the loaded disc, or tells why it could not; false
    // only for a null state.
    bool quickProcessBDDVD(QObject* state);
    // The root(s) of the loaded disc at path, added to the list; false (no
    // root left) for a scrambled disc, a cancel or a failure.
    bool invokHandleDVDpath(const QString& path, QObject* state);
    bool invokHandleBDpath(const QString& path, QObject* state);
    // The preview source of a DVD title or chapter: the one open for it, or
    // a new one (the disc items' previous one freed).
    bool CreateAVSourceByDVDItem(TaskItem* item);
    // The same for a Blu-ray title, chapter or stream file (the Blu-ray
    // items' previous one freed).
    bool CreateAVSourceByBDItem(TaskItem* item);
    // True when item has no source open for the title whose source the
    // preview holds; else its source becomes the preview source again.
    bool IsNeedCreateAVSourceByDVDItem(DVDItem* item);
    // The top-level DVD and Blu-ray tasks with a checked item below them.
    QList<TaskItem*> getFullDiscCopySelectedTaskItemList();
    // The merge box, the settings button and the preview and edit controls
    // for the selected disc item's kind; nothing for media files.
    void updatePlayFrameUIForBDDVD(int kind);
    // Refills the audio and subtitle boxes from the selected DVD title or
    // chapter (nothing for other tasks).
    void updateUIInfoForDVD();
    // The same for a selected Blu-ray task (the boxes disabled for a root).
    void updateUIInfoForBD();
    QProgressDialog* loadProgress() const { return m_pLoadProgress; }

    // ---- Optical drives ----
    // The drive entries (opticaldrives.h): every optical drive, or only
    // those that hold a disc.
    QStringList getCDROMPaths(bool withDiscOnly) const;
    // Refills a drive menu and its group with one action per entry (a
    // drive without a disc disabled, without data), or one disabled
    // "NO-ROM" when there is none.
    void dynamicCreateCdRomActions(QMenu* menu, QActionGroup* group, const QStringList& entries);
    // Imports the disc of the drive an entry names, mounting it first when
    // nothing mounted it.
    void invokCDROM(const QString& entry);
    // True when path lies on an optical drive that holds a disc.
    bool isLoadFromCDROM(const QString path);
    // True when a task's disc lies in an optical drive.
    bool isItemFromCDROM(TaskItem* item);
    // The drive submenus and the disc pop-up, for tests and screenshots.
    QMenu* loadDiscMenu() const { return m_loadDiscMenu; }
    QMenu* ejectDiscMenu() const { return m_ejectDiscMenu; }
    QMenu* discPopupMenu() const { return m_discPopupMenu; }
    const QMap<TaskItem*, AVBased::IAVSource*>& discItemSources() const { return m_discSources; }

signals:
    void sendDeleteTaskItem(TaskItem* item);
    void sendSetPlayTaskItem(TaskItem* item);
    void sendSeletTaskItem(TaskItem* item);
    void sendAddConverterTaskOver();
    void stopAddConverterTaskSignal();
    void sendUpdateUIControlStateSignal();
    void sendPlayQuestSignal();
    void sendPromptlySuspendTaskSignal();
    void sendForbiddenFunctionForAudioProfile(bool audioOnly, bool noEdit);
    void sentSizeAndRatioToEditorDialog(int width, int height, QString ratio);

public slots:
    // Free space of the output folder's drive in the status line.
    void updateStatusBar();
    // Applies the current skin: style sheets and window icon.
    void updateSkin();

    // ---- Import and the add commands ----
    // Imports media files as tasks under a progress dialog; failures are
    // named in one box at the end.
    void importTaskList(QStringList paths);
    void on_addVideoButton_clicked();
    void on_btnAddDir_clicked();
    // Local paths dropped on the task list or the getting-started panel.
    void ParseDropEventList(QStringList paths);
    // Imports one disc: a DVD or Blu-ray folder (or a folder holding one),
    // an IFO file or an image, under a load progress dialog; failures are
    // told at once.
    void importBDDVDTask(const QString& path = QString());
    // The file dialog for disc images and IFO files, then the import.
    void LoadDiscFiles();
    // The folder dialog, then the import of each Blu-ray folder below the
    // chosen one, else of the folder itself.
    void LoadDiscFolder();
    // The tick of the disc load's timer.
    void slt_updateProgress();
    // The disc pop-up (the drives, "Load IFO/ISO", "Load from folder") at a
    // global point, and just below the disc button.
    void callDiscLoadMenu(QPoint globalPos);
    void on_btnCDROM_clicked();
    // Rebuilds the "Load from disc" and "Eject discs" submenus.
    void on_updateCDRomMenu();
    // Imports the drive of a "Load from disc" action.
    void choiceCDRomPath(QAction* action);
    // Ejects the drive of an "Eject discs" action; a refused eject is told.
    void ejectDiscs(QAction* action);
    // True when a disc of the drive that holds path is already imported.
    bool CheckCDRomHasImportered(QString path);
    // The volume label of the optical drive that holds path; false when
    // none does.
    bool CheckWeatherLoadFromCDROM(QString path, QString& label);
    // Copies the discs with a checked item, each whole, into the output
    // folder through the conversion window.
    void doFullDiscCopyOnly();
    void on_btnCopyAndBurn_clicked();

    // ---- Task list ----
    // Adopts the view's current task as the selected task.
    TaskItem* shouldSelectItem();
    void on_deleteButton_clicked();
    void on_clearButton_clicked();
    void slt_deleteItem(TaskItem* item);
    void on_checkAllBox_click(bool checked);
    void on_moveUPButton_clicked();
    void on_moveDownButton_clicked();
    void on_propertiesButton_clicked();
    void on_viewSubchapterAction_clicked();
    void on_m_hideSubchapterAction_clicked();
    void on_PlayPreview();
    void on_PausePreview();
    // The pane's source request: the selected task's source on its player.
    void on_playerFrame_play();
    void on_StopPreview();
    // A double-click on the task list plays the task clicked.
    void slt_treeViewDoubleClick();
    // The window was activated (clicked): the pane's volume pop-up hides.
    void slt_onActived(QEvent* event);

    // ---- Controls that follow the task list ----
    void on_invokedUpdateUIControl();
    // 0 the getting-started page, 1 the task list.
    void get_lift(int page);
    void on_fileModeButton_clicked();

    // ---- Watched sources ----
    // A watched source reported gone: its tasks leave the list.
    void foundWatchFileOrDirChange(const QString& path);
    // The output (or snapshot) folder's file system is nearly full.
    void needToSuspendTask(const CustomFileInfo& info);

    // ---- Stream choice ----
    void on_audioComboBox_currentIndexChanged(int index);
    void on_videoComboBox_currentIndexChanged(int index);
    void on_subtitleComboBox_currentIndexChanged(int index);
    void on_cbxForcesubtitles_clicked(bool checked);
    void SltMultiStreamSettingApplyToAll();

    // ---- Per-task profile ----
    // A profile picked in the chooser becomes the current profile unless it
    // has the current profile's ID.
    void on_profileListFrame_selectLnkData(LnkData& link);
    void on_profileSettingsButton_clicked();
    void on_profileSettings_finished(int result);
    void conversionDialog_accepted();
    // After OK in the settings dialog while the editor shows: a warning when
    // the profile cannot carry edits, else the editor gets the profile's
    // output size.
    void CheckWhetherRemindUsers();
    // ---- End of a batch ----
    // Lets the keep-awake lock go and powers the computer off through the
    // process's shut-down service after its notice.
    void ShutDownComputer();
    // Plays "sound/<name>.wav" beside the executable; nothing when missing.
    void VoiceControlSystem(QString name);
    // The output size the current profile gives the selected task (fitted
    // to it as its conversion is), as the properties "width" and "height"
    // of a new object the caller owns; null without a selected task.
    QObject* AutoDeviceProfileForEditor();
    void ReadProfileSizeInfoForCrop();
    void on_outputComboBox_currentIndexChanged(int index);

    // ---- Video editor (mymainwindow_editor.cpp, mymainwindow_applyall.cpp) ----
    // Edit: the selected task's source on the editor's player and every
    // setting of the task in the editor, which is shown.
    void on_editButton_clicked();
    // The editor's OK: every setting back into the edited task; Cancel:
    // nothing written. Both close the editor's player.
    void EditDialogOK();
    void EditDialogCancel();
    // Both previews' height from the left one's width and the source shape.
    void updateEditorFormSize();
    // Tells the editor whether the current profile has video.
    void CheckProfileForEditor();
    // The editor's groups of settings into every task of the list.
    void VideoEditorTextWatermarkApplyToAll();
    void VideoEditorImgWatermarkApplyToAll();
    void VideoEditorEffectApplyToAll();
    void VideoEditorCropApplyToAll();
    void VideoEditorAudioApplyToAll();

    // ---- Options ----
    // Opens the options dialog modally, pausing a playing preview.
    void on_optionButton_clicked();
    // Hands the dialog's values to this window's settings (written at
    // exit), the preview pane, the AV manager and the conversion window.
    void OptionDialogOK();
    // Puts the dialog's remembered values back.
    void OptionDialogCancel();

    // ---- Conversion dispatch ----
    // The Convert button: starts the task-adding relay thread, whose start
    // runs callConverterProcess; a press while a dispatch runs starts
    // nothing.
    void on_converterButton_clicked();
    // Adds the checked tasks to the conversion window. Every way out ends
    // the relay thread's run: with the end of adding, or with a stop that
    // throws the added jobs away.
    void callConverterProcess();
    // Adding is over: the conversion window is shown and started when it
    // holds a task.
    void callConverterDialog();
    // Split segments chosen for the selected task; an empty list changes
    // nothing.
    void ParseSplitItem(QStringList segments);
    // The expected output of the selected task in the file manager.
    void on_openButton_clicked();
    void on_browseToolButton_clicked();
    // The converter renamed an output: the task whose job was to write the
    // old path, or else the task recorded under the old name, takes the new
    // one.
    void slot_changeDestFileName(QString oldPath, QString newPath);
    // Answers of the automatic-split question: outputs of the next batch
    // are cut into files of the chosen size (gigabytes), or not.
    void AcceptAutoSplit();
    void RejectAutoSplit();
    void AutoSplitSize(double size);
    // The split button: the split dialog for the selected task (a remux
    // profile is told it cannot split). SplitOK writes the dialog's choice
    // into the selected task and asks the dialog for its segments;
    // SplitCancel only logs.
    void on_splitButton_clicked();
    void SplitOK();
    void SplitCancel();
    // The properties dialog changed the selected task's movie or streams.
    void PropertiesDialogOK();

    // ---- Menu commands ----
    void on_exitAction_triggered();
    // SIGTERM or SIGINT: a running conversion is stopped (its temporaries
    // go with it) and the program ends as quitting ends it.
    void endOnSignal(int signalNumber);
    // Checks or unchecks every task, as the check-all box does.
    void on_checkAllBox_check();
    void on_checkAllBox_uncheck();
    void on_aboutAction_triggered();
    void on_RecommendedAction_triggered();
    void on_helpAction_triggered();
    void on_updateAction_triggered();
    // The per-user folder with the logs in the file manager.
    void on_openLogAction_triggered();
    // Checks or unchecks every descendant of the selected task.
    void on_checkSubchapterAction_clicked();
    void on_unCheckSubchapterAction_clicked();
    // Opens the selected task's destination name for editing.
    void on_taskListTreeView_rename();
    // The selected task's source in the file manager.
    void ResponseOpenFileDirAction();
    // The task buttons and task actions for the selected task (null: none)
    // and its kind.
    void SetEnabledAfterSelectedTask(bool enable, TaskItem* task);
    // The task list's context menu at the cursor; none while the list is
    // empty.
    void on_taskListTreeView_customContextMenuRequested(const QPoint& pos);
    // The language or skin of the Tools menu's entry.
    void switchLanguage(QAction* action);
    void switchSkin(QAction* action);

    // ---- Recommended products and the skin button ----
    // While "btnViewPage" shows: the configured page in the
    // recommended-products window, shown normal.
    void on_btnViewPage_clicked();
    // Shows or hides "btnViewPage"; shown, and unless the user asked not to
    // see the page again, the page opens by itself a few seconds later.
    void SpecialButtonVisible(bool visible);
    // Applies the current skin again.
    void on_btnEvaluatePage_clicked();

public:
    // Stores the list and gives language action i the icon of part i (an
    // action without a part gets none).
    void setIconNameList(const QString& names);
    QString iconNameList() const { return m_strIconNameList; }
    // The recommended-products window (made at start-up).
    WebViewDialog* webViewDialog() const { return m_pWebViewDialog; }

    // Asks whether outputs for a device with a 4 GB file limit are cut into
    // files of a maximum size; once the user chose not to be asked again,
    // the answer given then holds.
    void showAutoSplitQuestion();
    bool autoSplitAccepted() const { return m_bAutoSplit; }
    double autoSplitSizeGB() const { return m_dAutoSplitSizeGB; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    // Before the chooser pops up: marks the current profile; never vetoes.
    void on_profile_popQuery(bool& allow);

private:
    // ---- Start-up steps, in constructor order ----
    void initFileSystemWatcher();
    void initFileInfoWatcher();
    void initAppLog();
    void readSettings();
    void initProductInfo();
    void initAVbase();
    void initProfileFrame(QString unused);
    void initTaskListView();
    void initPlayerFrame();
    void initMultiStreamDialog();
    void initConveterDialog();
    void initEditorDialog();
    void connectEditorDialog();
    // The editor's values of one group into task (the effects' group
    // carries the mirror, flip and turns too).
    void SetVideoEditorEffectInfo(TaskItem* task);
    void SetVideoEditorAudioInfo(TaskItem* task);
    void SetVideoEditorImgWatermarkInfo(TaskItem* task);
    void SetVideoEditorTextWatermarkInfo(TaskItem* task);
    // copy for every top-level task and every checked task below one
    // (videoOnly: only those with video).
    void applyToAllTasks(const std::function<void(TaskItem*)>& copy, bool videoOnly);
    void initOptionDialog();
    void initSignalSlot();
    void initAboutDialog();
    void initSplitDialog();
    void initWebViewWindow();
    void connectPageButtons();
    void applyLanguageIcons();
    void initUserCustomConfig();
    void initAVManagerOptions();
    void createActions();
    void createMenus();
    void createContextMenu();
    void updateProductUI();
    void initResTracer();

    // ---- Helpers of the steps ----
    void buildGPUInfos();
    void writeSettings();
    // Shows text (with the error object's message as details) and takes the
    // fatal exit.
    [[noreturn]] void fatalProfileError(const QString& text, const QString& details);
    // The library's default profile; the fatal exit when there is none.
    AVBased::IProfile* createDefaultProfileOrExit();
    void showCurrentProfile();
    void updateMergeControl();
    void loadFullDiscCopyProfile();
    void retranslateUi_Win();
    // sameAsSourceText() in the current language, the output box's entry
    // renamed with it.
    void retranslateSameAsSourceEntry();
    void setTaskActFrameVisable(bool visible);

    // ---- Actions and menus ----
    // The texts of the actions and menus, and of the full-disc-copy pair.
    void retranslateMenus();
    void retranslateActions();
    void createFullDiscCopyMenu();
    // The drive submenus with their groups and the disc pop-up; then the
    // submenus hung under their actions and rebuilt when the File menu opens.
    void CreateCDRomMenu();
    void bindingCDRomMenuUpdate();
    void CreateToolMenu();
    void CreateLanguageMenu();
    void CreateSkinMenu();
    // Appends entries to menu in order, a null entry as a separator.
    static void addActionOrSeparator(QMenu* menu, const QList<QAction*>& entries);
    // The text of an action or the title of a menu; other objects are
    // ignored.
    static void setActionOrMenuText(QObject* object, const QString& text);
    // The entries of the File, Edit and Help menus and of the context menu
    // for this product kind (null entries are separators).
    QList<QAction*> fileMenuEntries() const;
    QList<QAction*> editMenuEntries() const;
    QList<QAction*> helpMenuEntries() const;
    QList<QAction*> contextMenuEntries() const;

    // ---- Import helpers ----
    void importPathList(const QStringList& paths);
    // Runs the event loop until the importer of index is read; false when
    // the user cancelled first.
    bool waitForImporter(Internal::ImportProber& prober, int index, QProgressDialog& progress);
    // The prober of an import that ended goes once its workers have ended
    // (at once when they have); endProbers waits for those still reading,
    // before the AV manager goes.
    void letProberEnd(Internal::ImportProber* prober);
    void endProbers();
    // The task of one read file (or its failure), added to the list.
    void addImportedFile(AVBased::IAVImporter* importer, const QString& path,
                         ImportFailures* failures);
    void appendChapterTasks(VideoItem* item, AVBased::IAVImporter* importer, const QString& path,
                            const QString& baseName);
    void addStreamRecords(VideoItem* item, AVBased::IAVImporter* importer);
    // The subfolder question; true for Yes.
    bool askImportSubfolders();
    // Connects the form's task and import buttons and the task view.
    void connectTaskListControls();

    // ---- Task-list helpers ----
    void freeItemSources(TaskItem* item);
    void announceDeletion(TaskItem* root);
    // Every pointer this window keeps into root's subtree becomes null.
    void forgetPointersInto(TaskItem* root);
    // The same for every task: the list is being emptied.
    void forgetAllTaskPointers();
    // The other root(s) of the same Blu-ray disc.
    QList<TaskItem*> bdPartnersOf(TaskItem* item) const;
    bool playOrPauseOnSpace(QObject* watched, QEvent* event);

    // ---- Watched-source helpers ----
    // Takes the first task imported from path (in the order of
    // m_itemSourcePaths) out of the list; a media file's task is told.
    // Conversions already handed over go on.
    void removeVanishedSourceTasks(const QString& path);

    // ---- Stream-choice helpers ----
    void connectStreamControls();
    static QString audioEntryText(const AVBased::StreamInfo& stream);
    static QString videoEntryText(int position, const AVBased::StreamInfo& stream);
    // "[position]language 0xid"; with untaggedNamed (a media file's streams)
    // a stream without a language is named "English" or "English(codec)".
    static QString subtitleEntryText(int position, const AVBased::StreamInfo& stream,
                                     bool untaggedNamed);
    // Whether the current profile's output can carry the subtitle stream
    // (mymainwindow_subtitlefit.cpp); an entry of the subtitle box it cannot
    // carry is shown disabled with the reason as its tool tip.
    bool outputTakesSubtitle(const AVBased::StreamInfo& stream) const;
    void markSubtitleOutOfReach(QComboBox* box, int entry) const;
    void setDropDownWidth(QComboBox* box);
    // Refill the audio (subtitle) box with the streams of selection, their
    // signals blocked; the saved choice (kept within the entries) is made
    // current and returned. A subtitle the output cannot carry is shown
    // disabled and is never the current one (none is, instead).
    int fillAudioBox(const AVBased::MovieInfo* movie, const StreamSelection& selection, int saved);
    int fillSubtitleBox(const AVBased::MovieInfo* movie, const StreamSelection& selection,
                        int saved, bool untaggedNamed);
    // The audio (subtitle) box's entry stored as item's choice, switched on
    // the open source when it changed: no audio entry reads as the first, the
    // subtitle box's first entry is none. For media files and Blu-ray tasks.
    template <class Item>
    void storeAudioChoice(Item* item);
    template <class Item>
    void storeSubtitleChoice(Item* item);
    void changeAudioForMKVItem(VideoItem* item);
    void changeVideoForMKVItem(VideoItem* item);
    void changeSubtitleForMKVItem(VideoItem* item);
    void changeAudioForDVDItem(DVDItem* item);
    void changeSubtitleForDVDItem(DVDItem* item);
    // The DVD branch of enableSAAImmediately.
    void switchDVDTracks(DVDItem* item);
    void changeAudioForBDItem(BDItem* item);
    void changeSubtitleForBDItem(BDItem* item);
    // Switches the open source of a Blu-ray task to its chosen streams.
    void switchBDTracks(BDItem* item);
    // The stream switch of an open source; null for none (or no source).
    // Called with the source's item's mutex held.
    static AVBased::IChangeTrack* trackSwitchOf(AVBased::IAVSource* source);
    // The preview's importer of a Blu-ray task: its stream file, or its
    // timeline file rewritten with the chosen streams (the item's callback
    // registered with it); the item's earlier importer and source go.
    bool createBDImporter(BDItem* item);
    // enableSAAImmediately when item is the selected task and the preview
    // has it open.
    void applyToOpenSource(TaskItem* item);

    // ---- Per-task profile helpers ----
    void connectProfileControls();
    // The merge box and the settings button follow the current profile's
    // type.
    void updateProfileControls();

    // ---- Options helpers ----
    void connectOptionDialog();
    // The stored CPU and process values into the dialog and the conversion
    // window.
    void buildConvertInfos();
    // "gpuenabled" from the GPU switches and capabilities to the AV manager.
    void sendGPUEnabledOption();
    // Binds the multi-stream manager to the current profile; run after
    // every change of the current profile.
    void bindMultiStreamManager();
    // The split button and the split and properties dialogs' answers.
    void connectTaskDialogs();

    // ---- Dispatch helpers ----
    // The form's Convert and open buttons, the conversion window's requests
    // and the split dialog's result.
    void connectDispatchControls();
    // How one dispatch ended: with the end of adding or with a stop.
    enum class DispatchEnd { Over, Stopped };
    DispatchEnd dispatchCheckedTasks();
    // The output folder checks; false (told to the user) when the folder
    // cannot be made or written.
    bool checkOutputFolder(const QString& folder);
    // The overwrite or skip notice; false when the user cancelled it.
    bool confirmNameNotice();
    // Tells which tasks were refused because their output would replace
    // their own source.
    void tellOwnSourceRefusals();
    // path made to follow the file-exists rule; false when the task is
    // skipped, or refused because under the Overwrite rule its output is
    // its own source (sourcePath). Existing outputs go into the notice list.
    bool applyFileExistsRule(TaskItem* task, const QString& base, const QString& sourcePath,
                             bool merge, QString& path);
    // The split parts of one task as timelines of their own.
    bool addSplitParts(TaskItem* item, const AVBased::SEItemInfo& record, double sourceDuration,
                       const QString& path, AVBased::IProfile* profile, bool merge,
                       const AVBased::SEItemFormat* media, bool frameRateUnset);
    // The extension a ".*" profile gives the output of a DVD title or
    // chapter; the Open button looks for the same name.
    static constexpr char kDvdTitleExtension[] = ".VOB";
    // What differs between the kinds of task in the hand-over of their jobs.
    struct JobHandOver {
        QString folder;           // the output folder
        QString sourceExtension;  // the extension a ".*" profile keeps
        QString sourcePath;       // what the output must never replace
        double sourceDuration = 0;
        const char* remuxImporter = nullptr;
    };
    // Where the item's output goes: the output folder (a disc's or the
    // source's for the same-as-source entry), the extension a ".*" profile
    // keeps and the source path.
    JobHandOver outputPlaceOf(TaskItem* item) const;
    // The extension the current profile gives an output placed by how: the
    // profile's own, or for a ".*" profile the source's (how's).
    QString outputExtensionOf(const JobHandOver& how) const;
    // The item's output path before the file-exists rule: the folder, its
    // destination name fitted to the file system and the current profile's
    // extension (into *extension); *base is the output base name the Rename
    // rule numbers.
    QString plannedOutputPath(TaskItem* item, const JobHandOver& how, QString* base,
                              QString* extension) const;
    // The Rename rule: path, numbered from base until it is free on the
    // disk under a name no other task uses.
    QString renamedToFreePath(TaskItem* task, const QString& base, QString path) const;
    // The output file written for item (a full path with extension): the
    // task's "Destination File" becomes its name and the Open button finds
    // it. Set when the job is handed over, which names the file the job
    // writes.
    static void takeWrittenOutput(TaskItem* item, const QString& path, const QString& extension);
    // The task whose job was handed over to write planned takes written,
    // the name its output was written under, as takeWrittenOutput does;
    // false when no task in the list plans that path.
    bool takeOtherOutputName(const QString& planned, const QString& written);
    // The output path under the file-exists rule, the task's own profile,
    // and the job(s): a remux task, one timeline or one per split part.
    bool handOverJobs(TaskItem* item, const AVBased::SEItemInfo& record, const QByteArray& locator,
                      const AVBased::SEItemFormat* media, const TaskProfileSource& source,
                      const JobHandOver& how, bool merge);
    // The edits of task on item index of the open timeline.
    void writeTimelineEdits(TaskItem* task, int index, const AVBased::SEItemFormat* media);
    // Writes the open timeline into its row's file when it still holds
    // items that were not written.
    void saveOpenTimeline();
    // The batch edit importer goes before the AV manager that made it.
    void releaseBatchImporter();

    // ---- Disc helpers ----
    // The load progress dialog and its timer of one import.
    void startDiscLoad();
    void endDiscLoad();
    // The box of a source that could not be loaded; the source and why (the
    // reasons the importers gave, one per attempt, in state's
    // "FailureReasons") go to the run log.
    void showDiscNotLoaded(const QString& path, const QObject& state);
    // Adds why an importer could not open the source to the load state, in
    // the run log's words.
    static void noteDiscLoadFailure(QObject* state, const QString& reason);
    // Why the open that just failed did: the loader's reason (the calling
    // thread's error object), or ours when our progress callback stopped it
    // (the bad-sector question answered Cancel).
    QString discLoadFailureReason();
    // The failure of a loaded disc whose roots could not be built.
    void showDiscFailure(QObject* state);
    // Frees the preview sources of the disc items in items (those that have
    // one) and forgets them.
    void freeDiscSources(const QList<TaskItem*>& items);
    // The first half of a disc item's preview source: true when one is
    // already open for item (it becomes the preview source); else false,
    // the sources open for the other items of its kind of disc freed.
    bool reuseDiscSource(TaskItem* item);
    // The second half: source (made for item) becomes the preview source and
    // is kept for item; false when there is none.
    bool keepDiscSource(TaskItem* item, AVBased::IAVSource* source);
    // The output folder of a disc's job or copy: the output box's folder, or
    // for "the same folder as the source" the folder that holds the disc.
    QString discOutputFolder(const QString& discPath) const;
    // Takes out the tasks whose disc lies under a drive's root (before
    // the drive is ejected).
    void releaseTasksOfDrive(const QString& root);

    // ---- Preview helpers ----
    // Has the subtitle library build its font cache, pumping events and
    // showing progress while it takes long. False, doing nothing, when a
    // request is already waiting for it.
    bool waitForFontCache();

    // ---- Shut-down helpers ----
    void stopThreads();
    void releaseTasks();
    void releaseProfiles();

    Ui_MyMainWindowClass* ui;
    QPointer<QWidget> m_pSplash;
    QTranslator m_appTranslator;
    QTranslator m_qtTranslator;

    // Per-user settings (readSettings / writeSettings).
    QString m_strLanguage;
    QString m_strLastOpenFileDir;
    QString m_strLastOpenFolderDir;
    QString m_strLastBDDVDImportPath;
    QString m_strLastBDDVDImportFilePath;
    QString m_strOutputDir;
    QString m_strSnapSavePath;
    bool m_bSnapDeinterlace = false;
    int m_nSnapFormat = 0;
    int m_nNameFileMode = 0;
    int m_nCPUUseMode = 0;
    unsigned m_nCPUCount = 0;
    unsigned m_nProcessCount = 0;
    bool m_bShowWebViewAgain = false;
    QString m_strIconNameList;
    // The user's stored GPU switches. When this machine shows no GPU
    // capability they are off for the run, but the stored choice is what
    // writeSettings writes back.
    bool m_bStoredGPUDecode = false;
    bool m_bStoredGPUEncode = true;
    bool m_bGPUSwitchesForcedOff = false;

    // Product flags.
    bool m_bMKV = false;
    bool m_bMXF = false;
    bool m_bdFileMode = false;
    double m_dAutoSplitSizeGB = 2.0;
    bool m_bAutoSplit = false;

    // Media libraries.
    AVBased::IAVManager* m_pAVManager = nullptr;
    AVBased::IImageConverter* m_pImageConverter = nullptr;
    AVBased::IAVSource* m_pPreviewSource = nullptr;
    AVBased::IAVImporter* m_pPreviewImporter = nullptr;
    AVBased::IBDLoader* m_pBDLoader = nullptr;
    TaskItem* m_pSelectedItem = nullptr;
    TaskItem* m_pPlayingItem = nullptr;
    // The task whose source the preview holds; the initial values match no
    // task.
    int m_previewKey[4] = {-1, -1000, -1000, -1};
    int m_previewKeyOther[6] = {-1, -1, 0, -1, -1, -1};

    // Profiles.
    AVBased::IProfile* m_pProfile = nullptr;
    AVBased::IProfile* m_pCopyProfile = nullptr;
    bool m_bCopyProfileUsable = false;
    AVBased::IDeviceProfile* m_pDeviceProfile = nullptr;
    ProfileNodeManager* m_pNodeManager = nullptr;
    frmProfileManager* m_pProfileManager = nullptr;
    frmProfileSettings* m_pProfileSettings = nullptr;
    SingleProfileTask* m_pProfileTask = nullptr;
    // Whether the descriptor's profile is a clone handed to the settings
    // dialog (not yet the current profile).
    bool m_bProfileTaskCloneOwned = false;

    // Child windows.
    PropertiesDialog* m_pPropertiesDialog = nullptr;
    ConversionDialog* m_pConversionDialog = nullptr;
    VideoEditorDialog* m_pEditorDialog = nullptr;
    OptionDialog* m_pOptionDialog = nullptr;
    SplitDialogClass* m_pSplitDialog = nullptr;
    AboutDialog* m_pAboutDialog = nullptr;
    WebViewDialog* m_pWebViewDialog = nullptr;
    QCMultiStream* m_pMultiStreamDialog = nullptr;
    QCMultiStreamManager* m_pMultiStreamManager = nullptr;

    // Watchers and worker threads.
    MFileSystemWatcher* m_pFileWatcher = nullptr;
    MFileSystemWatcher* m_pEditFileWatcher = nullptr;
    MCustomFileInfoWatcher* m_pFileInfoWatcher = nullptr;
    QList<QThread*> m_threads;
    // Removes what killed runs left in the output folders (made by
    // readSettings).
    std::unique_ptr<StaleOutputSweep> m_staleOutputSweep;
    // Tells over the window what sweeps left while no batch is under way.
    std::unique_ptr<LeftBehindNotice> m_leftBehindNotice;

    // Conversion dispatch.
    // The destination name of each task handed to a job routine.
    QMultiMap<QString, TaskItem*> m_destinationMap;
    // Set while the task handed over is the last one of its timeline.
    bool m_bLastOfMerge = true;
    // Set from the Convert press until the dispatch ended the relay run.
    bool m_bDispatchRunning = false;
    // Builds the timelines of a batch; made on first use, kept for the run.
    AVBased::IAVImporter* m_pBatchImporter = nullptr;
    // The ".seix" file of the row that owns the open timeline, and whether
    // the timeline holds items not yet written into it.
    QByteArray m_openTimelinePath;
    bool m_bOpenTimelineUnsaved = false;

    // Tasks.
    QList<TaskItem*> m_taskItems;
    QMap<TaskItem*, TaskItem*> m_bdRootPairs;
    QMap<TaskItem*, QString> m_itemSourcePaths;
    // The names the file-exists rule skipped or will overwrite in the
    // current dispatch, for its notice.
    QStringList m_outputFileNames;
    // Output names of the tasks of this dispatch refused because they would
    // replace their own source.
    QStringList m_ownSourceNames;
    int m_focusRow = -1;
    TaskItem* m_pTitleModeItem = nullptr;
    TaskItem* m_pFileModeItem = nullptr;

    // Disc import: the load's dialog and timer (null between imports), the
    // importers and loader made for the next disc, the preview sources of
    // disc items (at most one per family) and the DVD title the last one
    // was made for.
    QProgressDialog* m_pLoadProgress = nullptr;
    QTimer* m_pLoadTimer = nullptr;
    AVBased::IAVImporter* m_pDVDImporter = nullptr;
    AVBased::IAVImporter* m_pBDImporter = nullptr;
    QMap<TaskItem*, AVBased::IAVSource*> m_discSources;
    int m_previewTitleSet = -1;
    int m_previewTitle = -1;

    // Import.
    QStringList m_pendingImportFiles;
    QStringList m_queuedImportPaths;
    bool m_bImporting = false;

    // Set while a preview request waits for the font cache.
    bool m_bFontCacheBusy = false;

    // Actions of the menus, the context menu and the shortcuts; made by
    // createActions, null until then. Those that follow the task buttons and
    // the task list are kept in step by on_invokedUpdateUIControl.
    QAction* addVideoAction = nullptr;
    QAction* addFolderAction = nullptr;
    QAction* exitAction = nullptr;
    QAction* helpAction = nullptr;
    QAction* RecommendedAction = nullptr;
    QAction* unCheckSubchapterAction = nullptr;
    QAction* checkSubchapterAction = nullptr;
    QAction* viewSubchapterAction = nullptr;
    QAction* m_hideSubchapterAction = nullptr;
    QAction* loadFromDiscAction = nullptr;
    QAction* loadFromFolderAction = nullptr;
    QAction* loadImageAction = nullptr;
    QAction* updateAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* openLogAction = nullptr;
    QAction* optionsAction = nullptr;
    QAction* customizeProfileAction = nullptr;
    QAction* openFileLocationAction = nullptr;
    QAction* ejectDiscsAction = nullptr;
    QAction* fullDiscCopyAction = nullptr;
    QAction* burnDiscAction = nullptr;
    QMenu* fileMenu = nullptr;
    QMenu* editMenu = nullptr;
    QMenu* toolsMenu = nullptr;
    QMenu* helpMenu = nullptr;
    QMenu* languageMenu = nullptr;
    QMenu* skinMenu = nullptr;
    QMenu* fullDiscCopyMenu = nullptr;
    QMenu* m_discPopupMenu = nullptr;
    // The drive submenus; their groups send the chosen drive. The pop-up
    // holds the drive actions (and a separator) last put into it, weakly:
    // a rebuild of the submenus deletes them.
    QMenu* m_loadDiscMenu = nullptr;
    QActionGroup* m_loadDiscGroup = nullptr;
    QMenu* m_ejectDiscMenu = nullptr;
    QActionGroup* m_ejectDiscGroup = nullptr;
    QList<QPointer<QAction>> m_driveActions;
    QMenu* m_pTaskMenu = nullptr;
    QActionGroup* languageActionGroup = nullptr;
    QActionGroup* skinActionGroup = nullptr;
    QTranslator* appTranslator = nullptr;
    QTranslator* qtTranslator = nullptr;
    QAction* deleteAction = nullptr;
    QAction* moveUpAction = nullptr;
    QAction* moveDownAction = nullptr;
    QAction* editAction = nullptr;
    QAction* playAction = nullptr;
    QAction* propertiesAction = nullptr;
    QAction* splitAction = nullptr;
    QAction* renameAction = nullptr;
    QAction* clearAction = nullptr;
    QAction* checkAllAction = nullptr;
    QAction* uncheckAllAction = nullptr;
    // Makes media-file tasks and their preview sources; keeps the open ones.
    MyMainWindowTasks m_videoTasks;
};
