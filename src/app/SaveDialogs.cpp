/*
 * Shows the save-file dialog modally (Ask) or without an owner (Open), in the same way as the
 * message boxes. Each request becomes a DialogRecord, converting the "display|pattern" filter into
 * Qt name filters and a default suffix; TakeQueuedResult logs it and may return a queued test
 * result instead of showing anything. ResultOf turns the dialog's outcome into a native path or
 * nothing. The queue and log are process-wide and guarded by one mutex.
 */
#include "app/SaveDialogs.h"

#include <QDir>
#include <deque>
#include <memory>
#include <mutex>

#include "app/QtText.h"

namespace tarvolin {
namespace {

// Queued test results (a path, or nullopt for cancel) and the log of dialogs asked for.
struct Seam {
    std::mutex mutex;
    std::deque<std::optional<QString>> results;
    std::vector<DialogRecord> log;
};

Seam& TheSeam() {
    static Seam seam;
    return seam;
}

}  // namespace

void SaveDialogs::SetNextResult(std::optional<QString> path) {
    std::lock_guard lock(TheSeam().mutex);
    TheSeam().results.push_back(std::move(path));
}

void SaveDialogs::ClearNextResults() {
    std::lock_guard lock(TheSeam().mutex);
    TheSeam().results.clear();
}

std::vector<DialogRecord> SaveDialogs::Log() {
    std::lock_guard lock(TheSeam().mutex);
    return TheSeam().log;
}

void SaveDialogs::ClearLog() {
    std::lock_guard lock(TheSeam().mutex);
    TheSeam().log.clear();
}

QStringList SaveDialogs::NameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Pairs are read two at a time: "Excel|*.xlsx|All|*.*" gives "Excel (*.xlsx)" and "All (*.*)";
    // a trailing display text without a pattern is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString display = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed();
        // A pair with an empty pattern adds no filter.
        if (pattern.isEmpty()) continue;
        const QString bracketed = QLatin1Char('(') + pattern + QLatin1Char(')');
        filters << (display.endsWith(bracketed) ? display : display + QLatin1Char(' ') + bracketed);
    }
    // A filter with no '|' at all, such as "Text (*.txt)", is used as it stands.
    if (filters.isEmpty() && !filter.isEmpty() && parts.size() == 1) filters << filter;
    return filters;
}

QString SaveDialogs::DefaultSuffix(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    if (parts.size() < 2) return {};
    // Only the first pattern of the first pair counts: "Excel|*.xlsx;*.xls" gives "xlsx".
    const QString pattern = parts[1].trimmed().section(QLatin1Char(';'), 0, 0);
    if (!pattern.startsWith(QStringLiteral("*."))) return {};
    const QString suffix = pattern.mid(2);
    // A wildcard suffix, as in "*.*", gives no default suffix.
    return suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?')) ? QString() : suffix;
}

DialogRecord SaveDialogs::Record(const SaveDialogSpec& spec, bool modal) {
    DialogRecord record;
    record.nameFilters = NameFilters(ToQString(spec.filter));
    record.fileName = ToQString(spec.fileName);
    record.folder = ToQString(spec.initialFolder);
    record.defaultSuffix = DefaultSuffix(ToQString(spec.filter));
    record.modal = modal;
    return record;
}

bool SaveDialogs::TakeQueuedResult(const DialogRecord& record, std::optional<QString>& result) {
    std::lock_guard lock(TheSeam().mutex);
    // Every request is logged whether or not a queued result exists; with an empty queue result
    // stays empty and false is returned.
    TheSeam().log.push_back(record);
    if (TheSeam().results.empty()) return false;
    result = TheSeam().results.front();
    TheSeam().results.pop_front();
    return true;
}

QFileDialog* SaveDialogs::Build(QWidget* parent, const DialogRecord& record) {
    auto* dialog = new QFileDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!record.nameFilters.isEmpty()) dialog->setNameFilters(record.nameFilters);
    // An empty folder or file name leaves the dialog's own default in place.
    if (!record.folder.isEmpty()) dialog->setDirectory(record.folder);
    dialog->setDefaultSuffix(record.defaultSuffix);
    if (!record.fileName.isEmpty()) dialog->selectFile(record.fileName);
    return dialog;
}

std::optional<QString> SaveDialogs::ResultOf(QFileDialog* dialog, int code) {
    // Any code other than Accepted, and an accepted dialog with nothing selected, both count as
    // cancel.
    if (code != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    // The first selected file with the platform's separators, e.g. "C:/out/a.xlsx" becomes
    // "C:\out\a.xlsx" on Windows.
    return QDir::toNativeSeparators(chosen.front());
}

std::optional<QString> SaveDialogs::Ask(QWidget* parent, const SaveDialogSpec& spec) {
    const DialogRecord record = Record(spec, true);
    std::optional<QString> result;
    if (TakeQueuedResult(record, result)) return result;
    std::unique_ptr<QFileDialog> dialog(Build(parent, record));
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    const int code = dialog->exec();
    return ResultOf(dialog.get(), code);
}

QPointer<QFileDialog> SaveDialogs::Open(const SaveDialogSpec& spec,
                                        std::function<void(std::optional<QString>)> onResult) {
    const DialogRecord record = Record(spec, false);
    std::optional<QString> result;
    if (TakeQueuedResult(record, result)) {
        onResult(result);
        return nullptr;
    }
    // Built with no parent, so it belongs to no window.
    QFileDialog* dialog = Build(nullptr, record);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto reply = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(onResult));
    // As with the message boxes, the shared callback is emptied on first use; a dialog destroyed
    // without finishing reports nullopt through the destroyed connection.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, reply](int code) {
        if (*reply) std::exchange(*reply, nullptr)(ResultOf(dialog, code));
    });
    QObject::connect(dialog, &QObject::destroyed, [reply] {
        if (*reply) std::exchange(*reply, nullptr)(std::nullopt);
    });
    dialog->show();
    return dialog;
}

}  // namespace tarvolin
