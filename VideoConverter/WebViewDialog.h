// WebViewDialog: the recommended-products window, with a "Don't show this
// again" box, a Refresh button (which does nothing) and an OK button that
// closes it. It owns the network probe (CNetWorkProbeEngine) that tells
// whether the page should be offered and relays its answer, queued into the
// GUI thread, as PostButtonVisible. This build has no web engine: the page
// is not drawn in the window; its address shows as a link that opens in the
// system's browser.
//
// "Don't show this again" is kept as "Settings/ShowWebViewAgain" in the
// per-user settings store.
//
// Owned by the main window (Qt parent). GUI thread.
#pragma once

#include <memory>

#include <QUrl>

#include "MyWidget.h"

class CNetWorkProbeEngine;
class QLabel;
class Ui_MyWebViewClass;

class WebViewDialog : public MyWidget {
    Q_OBJECT
public:
    explicit WebViewDialog(QWidget* parent);
    // Stops the probe when it runs and waits for it.
    ~WebViewDialog() override;

    // The page the probe asks about; call before startProbe.
    void setProbeUrl(const QString& url);
    // Starts the probe's thread (once per call; a running probe is left to
    // finish).
    void startProbe();
    CNetWorkProbeEngine* probe() const { return m_pProbe; }
    // The page of the window: shown as a link.
    void loadUrl(const QString& url);
    QString pageUrl() const { return m_pageUrl.toString(); }
    // The title again, in the current language.
    void retranslateTitle();

signals:
    void PostButtonVisible(bool visible);

public slots:
    void on_btnReLoad_clicked();
    void on_btnOk_clicked();
    void on_cbShowAgain_stateChanged(int state);
    // Opens url in the system's browser.
    void OPenClickUrl(const QUrl& url);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showPageLink();

    CNetWorkProbeEngine* m_pProbe = nullptr;
    std::unique_ptr<Ui_MyWebViewClass> m_pUi;
    QLabel* m_pPageLink = nullptr;
    QUrl m_pageUrl;
};
