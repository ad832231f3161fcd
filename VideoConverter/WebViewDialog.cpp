#include "WebViewDialog.h"

WebViewDialog::WebViewDialog(QWidget* parent) : MyWidget(parent) {
    setObjectName(QStringLiteral("WebViewDialog"));
}

WebViewDialog::~WebViewDialog() = default;
