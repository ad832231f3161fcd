#include "SplitDialogClass.h"

SplitDialogClass::SplitDialogClass(QWidget* parent) : MyWidget(parent) {
    setObjectName(QStringLiteral("SplitDialogClass"));
}

SplitDialogClass::~SplitDialogClass() = default;
