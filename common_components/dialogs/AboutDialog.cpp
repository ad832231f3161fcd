#include "AboutDialog.h"

AboutDialog::AboutDialog(QWidget* parent) : MyWidget(parent) {
    setObjectName(QStringLiteral("AboutDialog"));
}

AboutDialog::~AboutDialog() = default;
