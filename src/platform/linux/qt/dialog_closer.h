#pragma once
// A modal dialog that closes by itself once a descriptor can be read: the stop
// signals' pipe. A stop signal that comes while a message box or the folder chooser
// waits for the person then ends the run at once, as it would at any other moment,
// instead of when somebody answers the dialog. The pipe is not read: whoever waits
// next (the run's steps, the programs' watch) must still find it readable.

#include <QDialog>
#include <QSocketNotifier>

#include <memory>

namespace orvane {

class DialogCloser {
public:
    // -1: the dialog closes only as the person closes it.
    DialogCloser(QDialog& dialog, int closeWhenReadable) {
        if (closeWhenReadable < 0) return;
        notifier_ = std::make_unique<QSocketNotifier>(closeWhenReadable, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, &dialog, [this, &dialog] {
            // A readable pipe stays readable: heard once is enough.
            notifier_->setEnabled(false);
            dialog.done(QDialog::Rejected);
        });
    }
    DialogCloser(const DialogCloser&) = delete;
    DialogCloser& operator=(const DialogCloser&) = delete;

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace orvane
