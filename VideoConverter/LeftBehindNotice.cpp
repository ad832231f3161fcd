#include "LeftBehindNotice.h"

#include <QMessageBox>

#include "LeftBehind.h"
#include "LeftBehindText.h"
#include "MyMessageBox.h"

namespace {

// How often the sweeps' findings are looked at.
constexpr int kLookMs = 500;
// Paths named in the box's text; every one is in its details.
constexpr int kNamed = 5;

}  // namespace

LeftBehindNotice::LeftBehindNotice(QWidget* window, std::function<bool()> batchUnderWay)
    : window_(window), batchUnderWay_(std::move(batchUnderWay)) {
    connect(&timer_, &QTimer::timeout, this, &LeftBehindNotice::look);
    timer_.start(kLookMs);
}

LeftBehindNotice::~LeftBehindNotice() {
    delete box_;
}

void LeftBehindNotice::look() {
    if (batchUnderWay_()) {
        return;
    }
    const QList<LeftBehind::Told> taken = LeftBehind::take();
    if (taken.isEmpty()) {
        return;
    }
    // Found while the box is still open: told in it, beside what it tells.
    if (box_ == nullptr || !box_->isVisible()) {
        delete box_;
        told_.clear();
        box_ = new MyMessageBox(window_);
        box_->setObjectName(QStringLiteral("leftBehindNotice"));
        box_->setIcon(QMessageBox::Information);
        box_->setStandardButtons(QMessageBox::Ok);
        box_->setWindowModality(Qt::NonModal);
    }
    told_.append(taken);
    box_->setText(LeftBehindText::describe(told_, kNamed));
    box_->setDetailedText(told_.size() > kNamed ? LeftBehindText::paths(told_) : QString());
    box_->show();
}
