#include "mymainwindow.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QSplashScreen>
#include <QTextCodec>

#include "CAppSettings.h"
#include "CSkinManager.h"
#include "CrashReportor.h"

namespace {

// The window's size before any stored geometry exists, at multiple 1.
constexpr int kDefaultWidth = 900;
constexpr int kDefaultHeight = 600;

}  // namespace

MyMainWindow::MyMainWindow(QWidget* splash, QWidget* parent) : MyWidget(parent), m_pSplash(splash) {
    initMessage(tr("Installing the crash handler", "正在安装崩溃处理程序"));
    CreateCrashReport(QString::fromStdString(g_appSettings.GetAppHome()));

    initMessage(tr("Applying the skin", "正在应用皮肤"));
    applySkin();
}

MyMainWindow::~MyMainWindow() {
    Release();
    qDebug("%s: release memory", Q_FUNC_INFO);
}

void MyMainWindow::applySkin() {
    CSkinManager* skins = CSkinManager::instance();
    qApp->setStyleSheet(skins->GetStyleSheet(QStringLiteral("skin.css")));
    const QString product = QTextCodec::codecForLocale()->toUnicode(
        QByteArray::fromStdString(g_appSettings.GetProductName()));
    setWindowTitle(product);
    setWindowIcon(QIcon(skins->GetCurrentSkinPath() + QStringLiteral("logo.png")));
    const float multiple = skins->GetMultiple();
    resize(static_cast<int>(kDefaultWidth * multiple), static_cast<int>(kDefaultHeight * multiple));
}

void MyMainWindow::initMessage(const QString& step) {
    qDebug("%s: %s", Q_FUNC_INFO, qUtf8Printable(step));
    auto* splash = qobject_cast<QSplashScreen*>(m_pSplash.data());
    if (!splash) {
        return;
    }
    QColor color = splash->property("splashMessageColor").value<QColor>();
    if (!color.isValid()) {
        color = Qt::white;
    }
    const int fontSize = qRound(3 * CSkinManager::instance()->GetMultiple());
    const QString text = QStringLiteral("%2<font color=%3 size=\"%4\">%1...</font>")
                             .arg(step, QString(), color.name(), QString::number(fontSize));
    splash->showMessage(text, Qt::AlignLeft | Qt::AlignBottom, color);
    QCoreApplication::processEvents();
}

QWidget* MyMainWindow::GetSplashFinishWindow() {
    qDebug("%s", Q_FUNC_INFO);
    m_pSplash = nullptr;
    return this;
}

void MyMainWindow::Release() {
    qDebug("%s, Release application resource", Q_FUNC_INFO);
}
