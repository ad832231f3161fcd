// WebViewDialog: the recommended-products window. The main window creates it
// at start-up and keeps it idle: it is never shown there and its network
// probe is not started. Its page and probe are not built yet.
//
// Owned by the main window (Qt parent), deleted by its Release. GUI thread.
#pragma once

#include "MyWidget.h"

class WebViewDialog : public MyWidget {
    Q_OBJECT
public:
    explicit WebViewDialog(QWidget* parent);
    ~WebViewDialog() override;

signals:
    // Whether the configured page answered, i.e. whether its button shows.
    void sigButtonVisible(bool visible);
};
