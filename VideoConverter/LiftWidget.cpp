#include "LiftWidget.h"

LiftWidget::LiftWidget(QWidget* parent) : QWidget(parent) {}

LiftWidget::~LiftWidget() = default;
