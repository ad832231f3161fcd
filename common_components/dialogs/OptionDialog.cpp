#include "OptionDialog.h"

OptionDialog::OptionDialog(QWidget* parent) : MyWidget(parent) {
    setObjectName(QStringLiteral("OptionDialog"));
}

OptionDialog::~OptionDialog() = default;

void OptionDialog::setUpdateSettingVisible(bool visible, bool enabled) {
    m_bUpdateVisible = visible;
    m_bUpdateEnabled = enabled;
}

void OptionDialog::setUpdateActMode(const int* mode, int days) {
    if (mode != nullptr) {
        m_nUpdateMode = *mode;
    }
    m_nUpdateDays = days;
}

void OptionDialog::getUpdateActMode(int* mode, int* days) const {
    if (mode != nullptr) {
        *mode = m_nUpdateMode;
    }
    if (days != nullptr) {
        *days = m_nUpdateDays;
    }
}

void OptionDialog::setCPUUseMode(int mode, unsigned count) {
    m_nCPUUseMode = mode;
    m_nCPUCount = count;
}

void OptionDialog::getCPUUseMode(int* mode, unsigned* count) const {
    if (mode != nullptr) {
        *mode = m_nCPUUseMode;
    }
    if (count != nullptr) {
        *count = m_nCPUCount;
    }
}
