#include "PropertiesDialog.h"

PropertiesDialog::PropertiesDialog(QWidget* parent) : MyWidget(parent) {
    setObjectName(QStringLiteral("PropertiesDialog"));
}

PropertiesDialog::~PropertiesDialog() = default;
