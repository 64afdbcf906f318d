/*
 * Shows message boxes either modally (Ask, which waits) or without blocking (Open, which reports
 * through a callback). Both turn the spec into a BoxRecord and pass it to TakeQueuedAnswer, which
 * logs it and may hand back a queued test answer, in which case no box is built. Otherwise Build
 * makes the QMessageBox and AnswerOf maps the button that ended it to a BoxAnswer. The queue and
 * the log live in one process-wide Seam behind a single mutex, so callers on any thread can log
 * boxes and take answers.
 */
#include "app/MessageBoxes.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <deque>
#include <memory>
#include <mutex>

#include "app/QtText.h"

namespace tarvolin {
namespace {

// State shared by every call: answers queued by tests and the record of every box asked for; the
// mutex guards both.
struct Seam {
    std::mutex mutex;
    std::deque<BoxAnswer> answers;
    std::vector<BoxRecord> log;
};

// Function-local static, so the Seam is built on first use whichever function reaches it first.
Seam& TheSeam() {
    static Seam seam;
    return seam;
}

// Object name given to the optional extra button so AnswerOf can tell it apart from the standard
// buttons.
const QString kMoreButton = QStringLiteral("moreButton");

// Exclamation and Question have Qt icons; None, and any value not listed, gives no icon.
QMessageBox::Icon QtIcon(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Exclamation:
            return QMessageBox::Warning;
        case BoxIcon::Question:
            return QMessageBox::Question;
        case BoxIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void MessageBoxes::SetNextAnswer(BoxAnswer answer) {
    std::lock_guard lock(TheSeam().mutex);
    TheSeam().answers.push_back(answer);
}

void MessageBoxes::ClearNextAnswers() {
    std::lock_guard lock(TheSeam().mutex);
    TheSeam().answers.clear();
}

std::vector<BoxRecord> MessageBoxes::Log() {
    std::lock_guard lock(TheSeam().mutex);
    return TheSeam().log;
}

void MessageBoxes::ClearLog() {
    std::lock_guard lock(TheSeam().mutex);
    TheSeam().log.clear();
}

// For example, a YesNo box closed from its title bar answers No, and an Ok box answers Ok.
BoxAnswer MessageBoxes::Unanswered(const MessageBoxSpec& spec) {
    return spec.buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
}

// The modal flag lets the log show whether a box came from Ask or from Open; an empty title gets a
// fixed default caption.
BoxRecord MessageBoxes::Record(const MessageBoxSpec& spec, bool modal) {
    BoxRecord record;
    record.caption = spec.title.empty() ? QStringLiteral("信息：") : ToQString(spec.title);
    record.text = ToQString(spec.text);
    record.buttons = spec.buttons;
    record.icon = spec.icon;
    record.rightAligned = spec.rightAligned;
    record.modal = modal;
    record.moreButton = ToQString(spec.moreButton);
    return record;
}

// The record is logged before the queue is checked, so Log holds boxes that were really shown as
// well as those answered from the queue; on an empty queue answer is left unchanged and false is
// returned.
bool MessageBoxes::TakeQueuedAnswer(const BoxRecord& record, BoxAnswer& answer) {
    std::lock_guard lock(TheSeam().mutex);
    TheSeam().log.push_back(record);
    if (TheSeam().answers.empty()) return false;
    answer = TheSeam().answers.front();
    TheSeam().answers.pop_front();
    return true;
}

QMessageBox* MessageBoxes::Build(QWidget* parent, const BoxRecord& record) {
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(record.caption);
    box->setTextFormat(Qt::PlainText);
    QString text = record.text;
    // The text is copied first because replace changes the string in place; CRLF pairs become
    // single line breaks for the plain-text label.
    box->setText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    box->setIcon(QtIcon(record.icon));
    box->setStandardButtons(record.buttons == BoxButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                                : QMessageBox::Ok);
    if (!record.moreButton.isEmpty())
        box->addButton(record.moreButton, QMessageBox::ActionRole)->setObjectName(kMoreButton);
    if (record.rightAligned) {
        // The label is looked up by its Qt object name; if it is not found the text keeps its
        // default alignment.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return box;
}

BoxAnswer MessageBoxes::AnswerOf(QMessageBox* box, BoxAnswer unanswered) {
    // Checked first because a custom button maps to no standard button; a box ended with no
    // standard button falls through to the unanswered value.
    if (box->clickedButton() && box->clickedButton()->objectName() == kMoreButton) return BoxAnswer::More;
    switch (box->standardButton(box->clickedButton())) {
        case QMessageBox::Yes:
            return BoxAnswer::Yes;
        case QMessageBox::No:
            return BoxAnswer::No;
        case QMessageBox::Ok:
            return BoxAnswer::Ok;
        default:
            return unanswered;
    }
}

BoxAnswer MessageBoxes::Ask(QWidget* parent, const MessageBoxSpec& spec) {
    const BoxRecord record = Record(spec, true);
    BoxAnswer answer = Unanswered(spec);
    if (TakeQueuedAnswer(record, answer)) return answer;
    std::unique_ptr<QMessageBox> box(Build(parent, record));
    // WindowModal blocks only the parent's window; without a parent the whole application is
    // blocked.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // exec runs a nested event loop until the box closes; the unique_ptr deletes the box once the
    // answer has been read.
    box->exec();
    return AnswerOf(box.get(), Unanswered(spec));
}

QPointer<QMessageBox> MessageBoxes::Open(const MessageBoxSpec& spec, std::function<void(BoxAnswer)> onAnswer,
                                         QWidget* above) {
    const BoxRecord record = Record(spec, false);
    BoxAnswer answer = Unanswered(spec);
    if (TakeQueuedAnswer(record, answer)) {
        onAnswer(answer);
        return nullptr;
    }
    // A child dialog of the window is kept above it by the window manager; non-modal, it blocks
    // nothing.
    QMessageBox* box = Build(above, record);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Called once: on a button, or when the box is destroyed without one.
    auto reply = std::make_shared<std::function<void(BoxAnswer)>>(std::move(onAnswer));
    const BoxAnswer unanswered = Unanswered(spec);
    // Using the box as context drops this connection when the box is destroyed.
    QObject::connect(box, &QMessageBox::finished, box, [box, reply, unanswered](int) {
        if (*reply) std::exchange(*reply, nullptr)(AnswerOf(box, unanswered));
    });
    // Fires when WA_DeleteOnClose or the parent deletes the box; if finished already answered, the
    // emptied callback is skipped.
    QObject::connect(box, &QObject::destroyed, [reply, unanswered] {
        if (*reply) std::exchange(*reply, nullptr)(unanswered);
    });
    box->show();
    box->raise();
    box->activateWindow();
    // The QPointer turns null once the box deletes itself on close.
    return box;
}

}  // namespace tarvolin
