// The per-user settings store. Every window that keeps settings opens it
// through openUserSettings, so all of them share one file:
// <XDG config home>/<studio>/<product>/<user>.conf in INI format, named after
// the segments of CAppSettings::GetSettingsPath.
// Thread: any; each QSettings object belongs to the thread that opened it.
#pragma once

#include <memory>

#include <QSettings>
#include <QString>

// The settings file for a settings path "HKEY_CURRENT_USER\Software\a\b\c"
// (empty segments are skipped). Before the path is known (empty path) the
// store falls back to "<XDG config home>/<application name>/settings.conf".
QString userSettingsFilePath(const QString& settingsPath);

// Opens the store for g_appSettings.GetSettingsPath().
std::unique_ptr<QSettings> openUserSettings();
