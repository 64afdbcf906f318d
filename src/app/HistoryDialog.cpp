/*
 * Shows the stored runs in a table and acts on the selected ones. Refresh reads the runs from the
 * store in use, rebuilds the rows newest first, puts back the earlier selection by run id and
 * recomputes which buttons apply. Each button's handler reads SelectedRuns and works either on the
 * store directly or through the main window. A run listener, called on whichever thread ended a
 * run, queues a Refresh onto the application thread. ShowFor keeps one dialog per window through a
 * static guarded pointer, so asking again raises the same dialog.
 */
#include "app/HistoryDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "app/DetachedThreads.h"
#include "app/MainWindow.h"
#include "app/QtText.h"
#include "crawl/Recovery.h"
#include "crawl/RunEvents.h"
#include "crawl/RunRecording.h"
#include "crawl/StoreTexts.h"
#include "crawl/StoredRuns.h"
#include "export/StoredRowsExport.h"

namespace tarvolin {

namespace {

// How each outcome reads in the 结果 column.
QString OutcomeLabel(RunOutcome outcome) {
    struct Label {
        RunOutcome outcome;
        const char* text;
    };
    static constexpr Label kLabels[] = {
        {RunOutcome::Running, "运行中"},   {RunOutcome::Finished, "完成"},    {RunOutcome::Stopped, "已停止"},
        {RunOutcome::NoResults, "无结果"}, {RunOutcome::Interrupted, "中断"}, {RunOutcome::Failed, "有失败"},
    };
    for (const Label& label : kLabels)
        if (label.outcome == outcome) return QString::fromUtf8(label.text);
    // An outcome missing from the table reads as an empty cell.
    return {};
}

// Refresh fills columns 0 to 5 in this order, so the two must change together.
const char* const kColumns[] = {"编号", "开始时间", "关键字", "结果", "数据条数", "失败页数"};

// A cell that sorts and reads as a number.
QTableWidgetItem* NumberItem(long long value) {
    auto* item = new QTableWidgetItem;
    // The cell holds the number itself, not its text.
    item->setData(Qt::DisplayRole, QVariant::fromValue(value));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

MessageBoxSpec Box(const Text& text, BoxButtons buttons = BoxButtons::Ok, BoxIcon icon = BoxIcon::None) {
    MessageBoxSpec box;
    box.text = text;
    box.buttons = buttons;
    box.icon = icon;
    return box;
}

// As Start itself asks: a run is under way until its closing box is answered.
bool RunUnderWay() {
    return SearchUnderWay();
}

// A function-local static that exists from the first call. The QPointer turns null once the dialog
// is deleted, which makes ShowFor build a new one.
QPointer<HistoryDialog>& Shown() {
    static QPointer<HistoryDialog> shown;
    return shown;
}

}  // namespace

HistoryDialog::HistoryDialog(MainWindow& window, std::function<RunOptions()> runOptions)
    : QDialog(&window, Qt::Window), window_(window), runOptions_(std::move(runOptions)) {
    setObjectName(QStringLiteral("历史记录"));
    setWindowTitle(QStringLiteral("历史记录"));
    setModal(false);
    resize(720, 420);

    table_ = new QTableWidget(0, static_cast<int>(std::size(kColumns)), this);
    QStringList headers;
    for (const char* column : kColumns)
        headers << QString::fromUtf8(column);
    table_->setHorizontalHeaderLabels(headers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(1, 150);
    table_->setColumnWidth(2, 160);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &HistoryDialog::UpdateButtons);

    location_ = new QLabel(this);
    location_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    location_->setTextFormat(Qt::PlainText);

    auto* row = new QHBoxLayout;
    // These labels are also the keys Button looks the buttons up by, so a label changed here must
    // also change in UpdateButtons.
    const std::pair<const char*, void (HistoryDialog::*)()> buttons[] = {
        {"放回列表", &HistoryDialog::ListSelected},      {"导出…", &HistoryDialog::ExportSelected},
        {"全部去重导出…", &HistoryDialog::ExportUnique}, {"继续", &HistoryDialog::ResumeSelected},
        {"删除", &HistoryDialog::ForgetSelected},
    };
    for (const auto& [text, handler] : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(text), this);
        // No button becomes the default, so Enter does not press whichever button has focus.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, handler);
        row->addWidget(button);
        buttons_.push_back(button);
    }
    row->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(location_);
    layout->addLayout(row);

    // The news comes on the thread that ended the run; the dialog hears it on its own.
    QPointer<HistoryDialog> self(this);
    // The listener keeps only a QPointer, so news that arrives after the dialog is deleted finds
    // it null and does nothing.
    listener_ = AddRunListener([self] {
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                // A closed dialog reads the store again when it is shown.
                if (self && self->isVisible()) self->Refresh();
            },
            Qt::QueuedConnection);
    });
    Refresh();
}

HistoryDialog::~HistoryDialog() {
    // Unregistered here so that no new news is sent for a dialog that is gone. A lambda already
    // queued still checks its pointer.
    RemoveRunListener(listener_);
}

HistoryDialog* HistoryDialog::ShowFor(MainWindow& window, std::function<RunOptions()> runOptions) {
    QPointer<HistoryDialog>& shown = Shown();
    // A dialog made for another window is replaced. A dialog that already exists for this window
    // keeps the runOptions it was built with and ignores the new ones.
    if (!shown || shown->parentWidget() != &window) shown = new HistoryDialog(window, std::move(runOptions));
    // Read again on every show, because a hidden dialog skips the listener's refreshes.
    shown->Refresh();
    shown->show();
    shown->raise();
    shown->activateWindow();
    return shown.data();
}

void HistoryDialog::Refresh() {
    // Selection is remembered by run id, not by row, because each new run shifts every row down by
    // one.
    std::set<RunId> selected;
    for (const RunRecord& run : SelectedRuns())
        selected.insert(run.id);
    const std::shared_ptr<HarvestStore> store = HarvestStoreInUse();
    // No store reads as an empty list. Only a store whose read fails leaves read empty, which the
    // location label then reports.
    const std::optional<std::vector<RunRecord>> read = store ? store->ReadRuns() : std::vector<RunRecord>();
    runs_ = read.value_or(std::vector<RunRecord>());
    // Reversed so that runs_ holds the runs newest first, as the table shows them; table row i is
    // runs_[i].
    std::reverse(runs_.begin(), runs_.end());

    // Signals stay blocked until Refresh returns, so neither the rebuild nor SelectRuns fires
    // UpdateButtons; it is called once at the end instead.
    const QSignalBlocker quiet(table_);
    table_->clearContents();
    table_->setRowCount(static_cast<int>(runs_.size()));
    for (int row = 0; row < static_cast<int>(runs_.size()); ++row) {
        const RunRecord& run = runs_[row];
        table_->setItem(row, 0, NumberItem(run.id));
        table_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(LocalTimeText(run.started))));
        table_->setItem(row, 2, new QTableWidgetItem(ToQString(run.keyword)));
        auto* outcome = new QTableWidgetItem(OutcomeLabel(run.outcome));
        // A reason may carry a site's words: shown as text, never as markup.
        if (!run.reason.empty()) outcome->setToolTip(QString::fromStdString(run.reason).toHtmlEscaped());
        table_->setItem(row, 3, outcome);
        table_->setItem(row, 4, NumberItem(run.rowCount));
        table_->setItem(row, 5, NumberItem(run.failedPages));
    }
    // Runs that cannot be read are said where the list would be, not shown as none.
    QString location = QStringLiteral("数据库位置：") +
                       (store ? QString::fromStdString(store->Location()) : QStringLiteral("（没有数据库）"));
    // read can be empty only when a store exists, so store is not null here.
    if (!read) location += QStringLiteral("\n") + ToQString(StoreUnreadableText(store->LastError()));
    location_->setText(location);
    // Ids of runs that are no longer stored select nothing.
    SelectRuns({selected.begin(), selected.end()});
    UpdateButtons();
}

QPushButton* HistoryDialog::Button(const QString& text) const {
    // Returns nullptr for a text no button has; UpdateButtons calls through the result without a
    // check.
    for (QPushButton* button : buttons_)
        if (button->text() == text) return button;
    return nullptr;
}

QString HistoryDialog::LocationText() const {
    return location_->text();
}

void HistoryDialog::SelectRuns(const std::vector<RunId>& runs) {
    table_->clearSelection();
    const auto mode = table_->selectionMode();
    // Under MultiSelection each selectRow adds its row rather than replacing the selection. The
    // caller's mode is put back afterwards.
    table_->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int row = 0; row < static_cast<int>(runs_.size()); ++row)
        if (std::find(runs.begin(), runs.end(), runs_[row].id) != runs.end()) table_->selectRow(row);
    table_->setSelectionMode(mode);
}

std::vector<RunRecord> HistoryDialog::SelectedRuns() const {
    std::vector<RunRecord> selected;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        if (index.row() < static_cast<int>(runs_.size())) selected.push_back(runs_[index.row()]);
    // Sorted by ascending id, so handlers act on runs in that order whatever the table shows.
    std::sort(selected.begin(), selected.end(),
              [](const RunRecord& a, const RunRecord& b) { return a.id < b.id; });
    return selected;
}

void HistoryDialog::UpdateButtons() {
    const std::vector<RunRecord> selected = SelectedRuns();
    const bool any = !selected.empty();
    const bool one = selected.size() == 1;
    // An empty selection counts as none running, but 删除 also needs any.
    const bool noneRunning = std::none_of(selected.begin(), selected.end(), [](const RunRecord& run) {
        return run.outcome == RunOutcome::Running;
    });
    const bool store = HarvestStoreInUse() != nullptr;
    Button(QStringLiteral("放回列表"))->setEnabled(any);
    Button(QStringLiteral("导出…"))->setEnabled(one);
    // Needs at least one stored run, not a selection.
    Button(QStringLiteral("全部去重导出…"))->setEnabled(store && !runs_.empty());
    // A run another program runs reads as running; the store's lock tells it.
    Button(QStringLiteral("继续"))->setEnabled(one && Resumable(selected.front()) && !RunUnderWay());
    Button(QStringLiteral("删除"))->setEnabled(any && noneRunning);
}

void HistoryDialog::ListSelected() {
    const std::shared_ptr<HarvestStore> store = HarvestStoreInUse();
    if (!store) return;
    for (const RunRecord& run : SelectedRuns()) {
        // Stops at the first run that cannot be listed; runs before it stay listed.
        if (!ListStoredRun(window_, *store, run.id)) {
            window_.ShowMessage(
                Box(StoreUnreadableText(store->LastError()), BoxButtons::Ok, BoxIcon::Exclamation));
            return;
        }
    }
}

void HistoryDialog::ExportChoice(const StoredRowsChoice& choice, const Text& namePrefix) {
    const std::shared_ptr<HarvestStore> store = HarvestStoreInUse();
    if (!store) return;
    // A cancelled save dialog ends the export here.
    const std::optional<Text> chosen = window_.ShowSaveDialog(StoredRowsDialog(namePrefix));
    if (!chosen) return;
    const std::string path = StoredRowsPath(*chosen);
    // Any number of rows: written beside the window, which stays alive and tells the end.
    MainWindow* window = &window_;
    // The thread gets its own copies of the choice and path, and its own share of the store. That
    // share keeps the store alive until the export ends, even if another store comes into use.
    DetachedThreads::Start([window, store, choice, path] {
        const StoredRowsExportResult result = ExportStoredRows(*store, choice, path);
        TellStoredRowsExport(*window, result);
        // The result always goes to TellStoredRowsExport; a failure also gets its own box with the
        // error.
        if (!result.written)
            window->ShowMessage(
                Box("数据导出失败："_t + Utf8Text(result.error), BoxButtons::Ok, BoxIcon::Exclamation));
    });
}

void HistoryDialog::ExportSelected() {
    const std::vector<RunRecord> selected = SelectedRuns();
    if (selected.size() != 1) return;
    StoredRowsChoice choice;
    choice.run = selected.front().id;
    // The file name prefix is the run's keyword followed by two spaces.
    ExportChoice(choice, selected.front().keyword + "  "_t);
}

void HistoryDialog::ExportUnique() {
    StoredRowsChoice choice;
    // With unique set and no run chosen, the export covers the whole store rather than one run.
    choice.unique = true;
    ExportChoice(choice, "全部去重数据  "_t);
}

void HistoryDialog::ResumeSelected() {
    const std::vector<RunRecord> selected = SelectedRuns();
    const std::shared_ptr<HarvestStore> store = HarvestStoreInUse();
    // The same checks that enable 继续, made again because things may have changed since the button
    // was enabled.
    if (selected.size() != 1 || !store || RunUnderWay()) return;
    // Looked up again: another program may have taken it up since the list was made.
    const std::optional<RunRecord> run = StoredRun(*store, selected.front().id);
    if (!run || !Resumable(*run)) {
        // A run that has vanished or can no longer be resumed only refreshes the list, which
        // disables 继续.
        Refresh();
        return;
    }
    // The main window's keyword box takes the resumed run's keyword.
    window_.SetKeyword(ToQString(run->keyword));
    // The current settings are read at the time of the click; without a provider the defaults
    // apply.
    RunOptions options = runOptions_ ? runOptions_() : RunOptions();
    options.resumeRun = run->id;
    // Only the CannotResume refusal gets a box here; any other refusal passes silently.
    if (StartSearch(window_, options) == StartRefusal::CannotResume)
        window_.ShowMessage(
            Box("无法继续这次搜索："_t + Utf8Text(store->LastError()), BoxButtons::Ok, BoxIcon::Exclamation));
    // Refreshed in every case, so the run's new state and the buttons follow.
    Refresh();
}

void HistoryDialog::ForgetSelected() {
    const std::vector<RunRecord> selected = SelectedRuns();
    const std::shared_ptr<HarvestStore> store = HarvestStoreInUse();
    if (selected.empty() || !store) return;
    // Summed for the question: for example, runs of 120 and 30 rows ask about 2 searches and 150
    // rows.
    long long rows = 0;
    for (const RunRecord& run : selected)
        rows += run.rowCount;
    const MessageBoxSpec ask =
        Box("要从数据库里删除选中的 "_t + IntToText(static_cast<long long>(selected.size())) +
                " 次搜索和它们的 "_t + IntToText(rows) + " 条数据吗？\r\n删除后无法恢复。"_t,
            BoxButtons::YesNo, BoxIcon::Question);
    if (window_.ShowMessage(ask) != BoxAnswer::Yes) return;
    for (const RunRecord& run : selected) {
        // Stops at the first failure. Runs already forgotten stay gone, and Refresh shows what is
        // left.
        if (!store->Forget(run.id)) {
            window_.ShowMessage(
                Box("无法删除第 "_t + IntToText(run.id) + " 次搜索："_t + Utf8Text(store->LastError()),
                    BoxButtons::Ok, BoxIcon::Exclamation));
            break;
        }
    }
    Refresh();
}

}  // namespace tarvolin
